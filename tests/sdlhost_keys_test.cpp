// The desktop's keys as the PC keyboard sends them, and as the BIOS reads them.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "hosts/sdl/key_map.h"
#include "hosts/shared/scan_codes.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/bios.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

// Turns desktop and browser key names into pc::Key values and checks them against the words the
// BIOS returns, the bytes read at port 0x60, or one another. Tests that press keys build a
// VirtualHost and a Machine of their own, because lock and modifier states depend on the presses
// that came before. mapped() is the shared way from an SDL scan code to a key; a missing entry is
// recorded as a failure, but the test carries on. The browser cases use the same function, so the
// desktop table is their yardstick.
pc::Key mapped(SDL_Scancode code) {
  pc::Key key;
  EXPECT_TRUE(pc::key_for_scancode(code, key)) << SDL_GetScancodeName(code);
  return key;
}

// One row of the table below. In 0x1E41 the scan code is 0x1E and the character 0x41, 'A'; a key
// without a character has zero in the low byte, as 0x4B00 for Left.
struct Typed {
  const char* what;
  std::vector<SDL_Scancode> held;  // modifiers held down around the key
  SDL_Scancode code;
  std::vector<SDL_Scancode> locks;  // lock keys typed first (Num Lock is on at power-on)
  std::uint16_t bios;               // scan code high, character low
};

class KeyMap : public ::testing::TestWithParam<Typed> {};

TEST_P(KeyMap, ReachesTheBiosAsOnThePc) {
  const Typed& t = GetParam();
  // The host is declared first, so the machine that was given it is destroyed before it.
  pc::VirtualHost host;
  pc::Machine machine(host);
  // Locks are pressed and released in full before a modifier goes down, since they toggle: {kNum}
  // leaves Num Lock off, and {kNum, kNum} leaves it on again.
  for (SDL_Scancode lock : t.locks) machine.type(mapped(lock));
  for (SDL_Scancode m : t.held) machine.key_down(mapped(m));
  machine.key_down(mapped(t.code));
  machine.key_up(mapped(t.code));
  // The modifiers are up again before the BIOS is read, yet Shift a still has to give 0x1E41: the
  // character is settled when the key is pressed, not when it is read.
  for (SDL_Scancode m : t.held) machine.key_up(mapped(m));
  // This stops the test if nothing was stored, as a BIOS read on an empty buffer waits for a key.
  ASSERT_TRUE(pc::bios_key_waiting()) << t.what;
  EXPECT_EQ(pc::bios_read_key(), t.bios) << t.what;
  // One word per row also shows that the modifiers, the locks and the releases store nothing
  // themselves.
  EXPECT_FALSE(pc::bios_key_waiting()) << t.what;
}

const SDL_Scancode kShift = SDL_SCANCODE_LSHIFT;
const SDL_Scancode kCaps = SDL_SCANCODE_CAPSLOCK;
const SDL_Scancode kNum = SDL_SCANCODE_NUMLOCKCLEAR;
const SDL_Scancode kCtrl = SDL_SCANCODE_LCTRL;

// Shift reverses a lock rather than adding to it. With Num Lock on, Shift keypad 6 gives 0x4D00,
// the arrow; with Caps Lock on, Shift a gives 0x1E61, the small letter again.
INSTANTIATE_TEST_SUITE_P(
    GameAndLibraryKeys, KeyMap,
    ::testing::Values(
        Typed{"Enter", {}, SDL_SCANCODE_RETURN, {}, 0x1C0D},
        Typed{"keypad Enter", {}, SDL_SCANCODE_KP_ENTER, {}, 0x1C0D},
        Typed{"Esc", {}, SDL_SCANCODE_ESCAPE, {}, 0x011B},
        Typed{"Space", {}, SDL_SCANCODE_SPACE, {}, 0x3920},
        Typed{"Backspace", {}, SDL_SCANCODE_BACKSPACE, {}, 0x0E08},
        Typed{"Tab", {}, SDL_SCANCODE_TAB, {}, 0x0F09}, Typed{"1", {}, SDL_SCANCODE_1, {}, 0x0231},
        Typed{"2", {}, SDL_SCANCODE_2, {}, 0x0332}, Typed{"0", {}, SDL_SCANCODE_0, {}, 0x0B30},
        Typed{"grey Left", {}, SDL_SCANCODE_LEFT, {}, 0x4B00},
        Typed{"grey Right", {}, SDL_SCANCODE_RIGHT, {}, 0x4D00},
        Typed{"grey Up", {}, SDL_SCANCODE_UP, {}, 0x4800},
        Typed{"grey Down", {}, SDL_SCANCODE_DOWN, {}, 0x5000},
        Typed{"keypad Left", {}, SDL_SCANCODE_KP_4, {kNum}, 0x4B00},
        Typed{"keypad Right", {}, SDL_SCANCODE_KP_6, {kNum}, 0x4D00},
        Typed{"keypad Up", {}, SDL_SCANCODE_KP_8, {kNum}, 0x4800},
        Typed{"keypad Down", {}, SDL_SCANCODE_KP_2, {kNum}, 0x5000},
        Typed{"grey Home", {}, SDL_SCANCODE_HOME, {}, 0x4700},
        Typed{"keypad Home", {}, SDL_SCANCODE_KP_7, {kNum}, 0x4700},
        Typed{"keypad 4", {}, SDL_SCANCODE_KP_4, {}, 0x4B34},
        Typed{"keypad 1", {}, SDL_SCANCODE_KP_1, {}, 0x4F31},
        Typed{"Shift keypad 6", {kShift}, SDL_SCANCODE_KP_6, {}, 0x4D00},
        Typed{"keypad . after Num Lock twice", {}, SDL_SCANCODE_KP_PERIOD, {kNum, kNum}, 0x532E},
        Typed{"grey Delete", {}, SDL_SCANCODE_DELETE, {}, 0x5300},
        Typed{"grey /", {}, SDL_SCANCODE_KP_DIVIDE, {}, 0x352F},
        Typed{"F1", {}, SDL_SCANCODE_F1, {}, 0x3B00},
        Typed{"F10", {}, SDL_SCANCODE_F10, {}, 0x4400}, Typed{"a", {}, SDL_SCANCODE_A, {}, 0x1E61},
        Typed{"Shift a", {kShift}, SDL_SCANCODE_A, {}, 0x1E41},
        Typed{"right Shift z", {SDL_SCANCODE_RSHIFT}, SDL_SCANCODE_Z, {}, 0x2C5A},
        Typed{"Caps Lock a", {}, SDL_SCANCODE_A, {kCaps}, 0x1E41},
        Typed{"Caps Lock Shift a", {kShift}, SDL_SCANCODE_A, {kCaps}, 0x1E61},
        Typed{"Caps Lock leaves digits", {}, SDL_SCANCODE_1, {kCaps}, 0x0231},
        Typed{"Shift 1", {kShift}, SDL_SCANCODE_1, {}, 0x0221},
        Typed{"Shift 2", {kShift}, SDL_SCANCODE_2, {}, 0x0340},
        Typed{"Shift -", {kShift}, SDL_SCANCODE_MINUS, {}, 0x0C5F},
        Typed{"Shift '", {kShift}, SDL_SCANCODE_APOSTROPHE, {}, 0x2822},
        Typed{"Shift /", {kShift}, SDL_SCANCODE_SLASH, {}, 0x353F},
        Typed{"Shift `", {kShift}, SDL_SCANCODE_GRAVE, {}, 0x297E},
        Typed{"Shift \\", {kShift}, SDL_SCANCODE_BACKSLASH, {}, 0x2B7C},
        Typed{"Shift ]", {kShift}, SDL_SCANCODE_RIGHTBRACKET, {}, 0x1B7D},
        // Ctrl: the control characters of the AT BIOS, and the keys without one as they are.
        Typed{"Ctrl a", {kCtrl}, SDL_SCANCODE_A, {}, 0x1E01},
        Typed{"Ctrl Enter", {kCtrl}, SDL_SCANCODE_RETURN, {}, 0x1C0A},
        Typed{"Ctrl Space", {kCtrl}, SDL_SCANCODE_SPACE, {}, 0x3920},
        Typed{"Ctrl 2", {kCtrl}, SDL_SCANCODE_2, {}, 0x0300},
        Typed{"Ctrl Shift 2", {kCtrl, kShift}, SDL_SCANCODE_2, {}, 0x0300},
        Typed{"Ctrl 6", {kCtrl}, SDL_SCANCODE_6, {}, 0x071E},
        Typed{"Ctrl -", {kCtrl}, SDL_SCANCODE_MINUS, {}, 0x0C1F},
        Typed{"Ctrl [", {kCtrl}, SDL_SCANCODE_LEFTBRACKET, {}, 0x1A1B},
        Typed{"Ctrl \\", {kCtrl}, SDL_SCANCODE_BACKSLASH, {}, 0x2B1C},
        Typed{"Ctrl ]", {SDL_SCANCODE_RCTRL}, SDL_SCANCODE_RIGHTBRACKET, {}, 0x1B1D}));

// Storing nothing differs from storing a zero character: Ctrl 2 in the table above leaves the word
// 0x0300 to be read. Ctrl stays down through the whole loop, so each key is tried under it.
TEST(KeyMapCtrl, KeysWithoutAControlCharacterStoreNothing) {
  pc::VirtualHost host;
  pc::Machine machine(host);
  machine.key_down(mapped(kCtrl));
  for (SDL_Scancode code : {SDL_SCANCODE_1, SDL_SCANCODE_3, SDL_SCANCODE_EQUALS,
                            SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_COMMA}) {
    machine.key_down(mapped(code));
    machine.key_up(mapped(code));
    EXPECT_FALSE(pc::bios_key_waiting()) << SDL_GetScancodeName(code);
  }
}

// What a replaced keyboard handler reads from port 0x60, byte by byte.
std::vector<std::uint8_t> g_bytes;
// Stands in for the BIOS handler on interrupt 9 and takes one byte per call. The write to port
// 0x20 tells the interrupt controller that the interrupt is done; without it the next keyboard
// byte would be held back.
void record_byte() {
  g_bytes.push_back(pc::inportb(0x60));
  pc::outportb(0x20, 0x20);
}

// A release is the press code with 0x80 added: Left sends 0x4B, then 0xCB. E0 goes before both,
// and is all that tells grey Left from keypad 4, or right Ctrl from left.
TEST(KeyBytes, GreyKeysComeAfterE0AndReleasesSetBit7) {
  struct Case {
    SDL_Scancode code;
    std::vector<std::uint8_t> bytes;  // press, then release
  };
  const Case cases[] = {
      {SDL_SCANCODE_LEFT, {0xE0, 0x4B, 0xE0, 0xCB}},
      {SDL_SCANCODE_KP_4, {0x4B, 0xCB}},
      {SDL_SCANCODE_RETURN, {0x1C, 0x9C}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C, 0xE0, 0x9C}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D, 0xE0, 0x9D}},
      {SDL_SCANCODE_LCTRL, {0x1D, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38, 0xE0, 0xB8}},
      {SDL_SCANCODE_ESCAPE, {0x01, 0x81}},
      {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51, 0xE0, 0xD1}},
      {SDL_SCANCODE_KP_3, {0x51, 0xD1}},
  };
  for (const Case& c : cases) {
    pc::VirtualHost host;
    pc::Machine machine(host);
    pc::setvect(9, record_byte);
    // The vector outlives the machine of each pass, so bytes of the previous case must go first.
    g_bytes.clear();
    machine.key_down(mapped(c.code));
    machine.key_up(mapped(c.code));
    // Machine time passes before the comparison, so that bytes still due can reach the handler.
    machine.advance(pc::MachineTime::from_ms(1));
    EXPECT_EQ(g_bytes, c.bytes) << SDL_GetScancodeName(c.code);
  }
}

// Three presses must give E0 48 three times with no release code between them, and the one release
// E0 C8, where 0xC8 is 0x48 + 0x80.
TEST(KeyBytes, HeldKeyRepeatsItsMakeCodeOnly) {
  // The desktop's repeat arrives as more presses of the held key, then one release.
  pc::VirtualHost host;
  pc::Machine machine(host);
  pc::setvect(9, record_byte);
  g_bytes.clear();
  const pc::Key up = mapped(SDL_SCANCODE_UP);
  for (int i = 0; i < 3; ++i) {
    machine.key_down(up);
    machine.advance(pc::MachineTime::from_ms(40));
  }
  machine.key_up(up);
  machine.advance(pc::MachineTime::from_ms(1));
  const std::vector<std::uint8_t> expected = {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8};
  EXPECT_EQ(g_bytes, expected);
}

// Walks the whole SDL scan code range and skips positions without a PC key. The scan code and the
// extended flag together identify a key, so grey Left and keypad 4 may share 0x4B.
TEST(KeyMapTable, EveryPositionHasItsOwnKey) {
  // Two desktop positions on one PC key would be a slip in the table, except the ISO
  // keyboard's key beside Enter, which sits where the US backslash does.
  std::set<std::pair<int, bool>> seen;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    pc::Key key;
    if (!pc::key_for_scancode(SDL_Scancode(code), key)) continue;
    // The range leaves bit 7 free for the release and keeps zero out.
    EXPECT_GE(key.scan, 1) << SDL_GetScancodeName(SDL_Scancode(code));
    EXPECT_LE(key.scan, 0x7F) << SDL_GetScancodeName(SDL_Scancode(code));
    // A position carries no Shift of its own; Shift arrives as a separate key.
    EXPECT_FALSE(key.shift);
    // Skipped before the insert, so it neither clashes with the backslash nor claims its place,
    // whichever comes first. The range checks above still hold for it.
    if (code == SDL_SCANCODE_NONUSHASH) continue;
    EXPECT_TRUE(seen.insert({key.scan, key.extended}).second)
        << SDL_GetScancodeName(SDL_Scancode(code)) << " repeats scan code " << int(key.scan);
  }
  pc::Key key;
  EXPECT_FALSE(pc::key_for_scancode(SDL_SCANCODE_AUDIOPLAY, key));
  EXPECT_FALSE(pc::key_for_scancode(SDL_SCANCODE_UNKNOWN, key));
}

}  // namespace

// The browser names the same positions (KeyboardEvent.code); one table serves both hosts.
TEST(BrowserKeys, EachNameIsTheKeyOfTheSamePositionOnTheDesktop) {
  // The pairs include names that are easily confused, such as Enter with NumpadEnter and Backslash
  // with IntlBackslash.
  const std::pair<const char*, SDL_Scancode> cases[] = {
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"ArrowUp", SDL_SCANCODE_UP},
      {"ArrowDown", SDL_SCANCODE_DOWN},
      {"Enter", SDL_SCANCODE_RETURN},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Space", SDL_SCANCODE_SPACE},
      {"Digit1", SDL_SCANCODE_1},
      {"Digit2", SDL_SCANCODE_2},
      {"Digit0", SDL_SCANCODE_0},
      {"KeyA", SDL_SCANCODE_A},
      {"KeyZ", SDL_SCANCODE_Z},
      {"Numpad4", SDL_SCANCODE_KP_4},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"ShiftRight", SDL_SCANCODE_RSHIFT},
      {"ControlRight", SDL_SCANCODE_RCTRL},
      {"AltRight", SDL_SCANCODE_RALT},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
      {"Quote", SDL_SCANCODE_APOSTROPHE},
      {"Backquote", SDL_SCANCODE_GRAVE},
      {"F10", SDL_SCANCODE_F10},
      {"F12", SDL_SCANCODE_F12},
      {"Delete", SDL_SCANCODE_DELETE},
      {"ContextMenu", SDL_SCANCODE_APPLICATION},
  };
  for (const auto& [name, code] : cases) {
    pc::Key key;
    // Stops at an unknown name, since the key would then hold nothing worth comparing.
    ASSERT_TRUE(pc::key_for_dom_code(name, key)) << name;
    EXPECT_EQ(key, mapped(code)) << name;
  }
}

// A name must match whole and in its exact case: "arrowleft", the beginning "Arrow" and "KeyA "
// with a trailing space are all refused, as is the empty name.
TEST(BrowserKeys, NamesThePcKeyboardLacksAreNotKeys) {
  for (const char* name : {"", "Fn", "Lang1", "MediaPlayPause", "arrowleft", "Arrow", "KeyA ",
                           "F13", "NumpadEqual", "IntlYen"}) {
    pc::Key key;
    EXPECT_FALSE(pc::key_for_dom_code(name, key)) << '"' << name << '"';
  }
}
