// The keyboard controller, the BIOS keyboard handler and its buffer, the read-key service.
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

// An interrupt handler is a plain function without arguments, so what it records has to be global;
// SetUp empties it for each test.
std::vector<std::uint8_t> g_bytes;

// The write to port 0x20 tells the interrupt controller that the handler is done. Without it no
// further keyboard interrupt would arrive, and only the first byte of a key would be recorded.
void recording_handler() {
  g_bytes.push_back(pc::inportb(0x60));
  pc::outportb(0x20, 0x20);
}

class KeyboardTest : public MachineTest {
 protected:
  KeyboardTest() = default;
  // Lets a derived fixture change the machine's options, as the one without key repeat does.
  explicit KeyboardTest(Options options) : MachineTest(options) {}
  void SetUp() override { g_bytes.clear(); }
  // Every key code waiting in the BIOS buffer, removed.
  std::vector<std::uint16_t> drain() {
    // Asking first whether a key is waiting keeps bios_read_key from ever having to wait, so an
    // empty buffer simply gives an empty list.
    std::vector<std::uint16_t> codes;
    while (pc::bios_key_waiting()) codes.push_back(pc::bios_read_key());
    return codes;
  }
};

// A release is the scan code with bit 7 set: 0x1E becomes 0x9E. Grey keys send 0xE0 before both
// the press and the release, and a capital letter is wrapped in left Shift, 0x2A and 0xAA.
TEST_F(KeyboardTest, KeysBecomeSetOneScanCodeBytes) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a", {0x1E, 0x9E}},
      {"Enter", {0x1C, 0x9C}},
      {"Left", {0xE0, 0x4B, 0xE0, 0xCB}},
      {"Down", {0xE0, 0x50, 0xE0, 0xD0}},
      {"A", {0x2A, 0x1E, 0x9E, 0xAA}},
      {"F10", {0x44, 0xC4}},
  };
  // Taking over interrupt 9 replaces the BIOS handler, so the raw bytes are seen before any
  // translation.
  pc::setvect(9, recording_handler);
  for (const auto& c : cases) {
    g_bytes.clear();
    type(c.name);
    advance_ms(1);
    EXPECT_EQ(g_bytes, c.bytes) << c.name;
  }
}

// The high byte is the scan code and the low byte the character: "1" and "!" share key 0x02 and
// differ only in 0x31 and 0x21. Keys without a character, such as the arrows, have a low byte of
// 0.
TEST_F(KeyboardTest, BiosStoresScanAndCharacterCodes) {
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {
      {"a", 0x1E61},     {"A", 0x1E41},    {"1", 0x0231},     {"!", 0x0221},
      {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Space", 0x3920}, {"Backspace", 0x0E08},
      {"Tab", 0x0F09},   {"Left", 0x4B00}, {"Right", 0x4D00}, {"Up", 0x4800},
      {"Down", 0x5000},  {"F1", 0x3B00},   {"F10", 0x4400},   {"?", 0x353F},
  };
  for (const auto& c : cases) {
    type(c.name);
    // Comparing with a list of exactly one code also shows that releases and the Shift around "A"
    // or "!" store nothing.
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{c.code}) << c.name;
  }
}

TEST_F(KeyboardTest, ShiftStateFollowsTheShiftKeys) {
  press(0x2A);
  type("b");
  release(0x2A);
  type("b");
  press(0x1D);  // ctrl
  type("c");
  release(0x1D);
  // The same key 0x30 gives 'B' (0x42) while Shift is down and 'b' (0x62) after it. Ctrl reduces a
  // letter to its low five bits: 'c' is 0x63, which leaves 0x03.
  EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x3042, 0x3062, 0x2E03}));
}

TEST_F(KeyboardTest, NumLockStartsOnAndGivesTheKeypadItsDigits) {
  constexpr std::uint8_t kNumLockKey = 0x45, kShift = 0x2A;
  // Byte 0x17 of the BIOS data area holds the shift flags, and bit 0x20 is Num Lock.
  EXPECT_EQ(pc::bda_read8(0x17) & 0x20, 0x20);
  const struct {
    const char* what;
    std::uint8_t scan;
    bool grey;
    std::uint16_t on, off;  // with Num Lock on, and off
  } cases[] = {
      {"keypad 7", 0x47, false, 0x4737, 0x4700}, {"keypad 8", 0x48, false, 0x4838, 0x4800},
      {"keypad 9", 0x49, false, 0x4939, 0x4900}, {"keypad 4", 0x4B, false, 0x4B34, 0x4B00},
      {"keypad 5", 0x4C, false, 0x4C35, 0x4C00}, {"keypad 6", 0x4D, false, 0x4D36, 0x4D00},
      {"keypad 1", 0x4F, false, 0x4F31, 0x4F00}, {"keypad 2", 0x50, false, 0x5032, 0x5000},
      {"keypad 3", 0x51, false, 0x5133, 0x5100}, {"keypad 0", 0x52, false, 0x5230, 0x5200},
      {"keypad .", 0x53, false, 0x532E, 0x5300}, {"keypad -", 0x4A, false, 0x4A2D, 0x4A2D},
      {"keypad +", 0x4E, false, 0x4E2B, 0x4E2B}, {"grey Left", 0x4B, true, 0x4B00, 0x4B00},
      {"grey Home", 0x47, true, 0x4700, 0x4700},
  };
  // Makes one full keystroke, with Shift held around it if asked, and returns what the BIOS stored
  // for it.
  auto typed = [&](std::uint8_t scan, bool grey, bool shifted) {
    if (shifted) press(kShift);
    press(scan, grey);
    release(scan, grey);
    if (shifted) release(kShift);
    return drain();
  };
  // The order matters: the machine starts with Num Lock on, and the key pressed at the end of the
  // first pass turns it off for the second.
  for (bool on : {true, false}) {
    for (const auto& c : cases) {
      const std::uint16_t plain = on ? c.on : c.off;
      EXPECT_EQ(typed(c.scan, c.grey, false), std::vector<std::uint16_t>{plain}) << c.what << on;
      // Shift gives the keypad the other meaning for as long as it is held.
      const std::uint16_t other = c.grey ? plain : (on ? c.off : c.on);
      EXPECT_EQ(typed(c.scan, c.grey, true), std::vector<std::uint16_t>{other}) << c.what << on;
    }
    // The Num Lock key itself stores nothing and turns the state over.
    press(kNumLockKey);
    release(kNumLockKey);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(pc::bda_read8(0x17) & 0x20, on ? 0 : 0x20);
  }
}

// Of the 17 letters, 'a' to 'o' are kept while 'p' and 'q' are lost. The ring has 16 words, but
// one stays free, because equal head and tail pointers mean that it is empty.
TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndDropsTheRest) {
  type_text("abcdefghijklmnopq");
  const auto codes = drain();
  ASSERT_EQ(codes.size(), 15u);
  EXPECT_EQ(codes.front(), 0x1E61);
  EXPECT_EQ(codes.back() & 0xFF, 'o');
  EXPECT_EQ(pc::bda_read16(0x1A), pc::bda_read16(0x1C));
}

TEST_F(KeyboardTest, StoringTheHeadIntoTheTailDiscardsWaitingKeys) {
  type_text("xy");
  EXPECT_TRUE(pc::bios_key_waiting());
  EXPECT_TRUE(pc::bios_key_waiting());  // waiting leaves the key there
  // The DOS idiom for flushing the keyboard: with the tail moved to the head, the buffer counts as
  // empty although the old codes are still in memory.
  pc::bda_write16(0x1C, pc::bda_read16(0x1A));
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(KeyboardTest, PointersOutsideTheBufferStayInsideTheDataArea) {
  // The buffer occupies offsets 0x1E to 0x3D. The heads tried are one just past its end, one on an
  // odd byte and two far outside.
  for (std::uint16_t head : {0x00FF, 0x3E, 0x1F, 0xFFFF}) {
    pc::bda_write16(0x1A, head);
    // The tail differs from each of these heads, so a key seems to be waiting and the read returns
    // at once.
    pc::bda_write16(0x1C, 0x1E);
    pc::bios_read_key();  // whatever the word there holds
    const std::uint16_t next = pc::bda_read16(0x1A);
    EXPECT_GE(next, 0x1E) << head;
    EXPECT_LT(next, 0x3E) << head;
  }
}

TEST_F(KeyboardTest, AHeldKeyRepeatsUntilReleased) {
  press("z");
  advance_ms(1000);
  release("z");
  // A second more after the release, in which no further repeats may be stored.
  advance_ms(1000);
  // The press, then 500 ms of delay and 10.9 a second.
  const auto codes = drain();
  // The first repeat comes at 500 ms. The remaining 500 ms hold 5.45 intervals at 10.9 a second,
  // so five more follow, which makes seven codes with the press.
  EXPECT_EQ(codes.size(), 1u + 1u + 5u);
  for (std::uint16_t c : codes) EXPECT_EQ(c, 0x2C7A);
}

// A host whose desktop repeats held keys itself turns the keyboard's own repeat off.
class KeyboardWithoutRepeatTest : public KeyboardTest {
 protected:
  KeyboardWithoutRepeatTest() : KeyboardTest(Options{.typematic = false}) {}
};

TEST_F(KeyboardWithoutRepeatTest, AHeldKeyGivesOnePress) {
  press("z");
  advance_ms(1000);
  release("z");
  EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x2C7A});
}

TEST_F(KeyboardTest, ReadKeyWaitsThroughTheHost) {
  type_on_wait({"q", "Enter"});
  EXPECT_EQ(pc::bios_read_key(), 0x1071);
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
  // With both prepared keys used up, a further read ends in an exception instead of waiting
  // forever.
  EXPECT_THROW(pc::bios_read_key(), pc::NoKeysLeft);
}

TEST_F(KeyboardTest, ReadKeyJumpsToATimedKey) {
  at_ms(700, [this] { type("x"); });
  EXPECT_EQ(pc::bios_read_key(), 0x2D78);
  // The wait moves machine time straight to the key, and handling it costs less than a
  // millisecond.
  EXPECT_EQ(now_ms(), 700u);
}

// A sampler that reschedules itself forever, as tests that watch the display do.
void sample_forever(pc::Machine& machine) {
  // Each run queues the next one 100 ms later, so the machine always has an event ahead and a wait
  // cannot end merely because nothing is scheduled.
  machine.schedule(machine.now() + pc::MachineTime::from_ms(100),
                   [&machine] { sample_forever(machine); });
}

TEST_F(KeyboardTest, AWaitWithOnlyEndlessTimedActionsGivesUp) {
  sample_forever(machine());
  // The horizon bounds a wait for a key in machine time, which is what stops it here.
  host().key_wait_horizon = pc::MachineTime::from_ms(2000);
  EXPECT_THROW(pc::bios_read_key(), pc::NoKeysLeft);
  EXPECT_LE(now_ms(), 2000u);
}

TEST_F(KeyboardTest, ReadKeyWaitsWithInterruptsEnabledAndRestoresTheFlag) {
  // A key arrives through an interrupt, so with the flag left off the wait could never end. The
  // service has to enable interrupts while waiting and put the caller's setting back afterwards.
  pc::disable();
  at_ms(100, [this] { type("k"); });
  EXPECT_EQ(pc::bios_read_key(), 0x256B);
  EXPECT_FALSE(pc::interrupts_enabled());
}

TEST_F(KeyboardTest, KeyNames) {
  const struct {
    const char* name;
    bool known;
    // The fields are scan code, extended and shifted: "KP7" and "Home" share scan code 0x47 and
    // differ only in the extended flag. "F" alone is the shifted letter, not a function key, and
    // names are case-sensitive, so "enter" is unknown.
    pc::Key key;
  } cases[] = {
      {"Enter", true, {0x1C}},
      {"Esc", true, {0x01}},
      {"F1", true, {0x3B}},
      {"F10", true, {0x44}},
      {"F11", true, {0x57}},
      {"F13", false, {}},
      {"KP7", true, {0x47}},
      {"Home", true, {0x47, true}},
      {"F0", false, {}},
      {"F", true, {0x21, false, true}},
      {"~", true, {0x29, false, true}},
      {"enter", false, {}},
      {"", false, {}},
      {"ab", false, {}},
      {"\x7F", false, {}},
  };
  for (const auto& c : cases) {
    pc::Key k;
    EXPECT_EQ(pc::key_for_name(c.name, k), c.known) << c.name;
    // After an unknown name the key is not looked at, so its content then is left open.
    if (c.known) {
      EXPECT_EQ(k, c.key) << c.name;
    }
  }
}

TEST_F(KeyboardTest, EveryKeyOfTheKeyboardHasANameThatReadsBack) {
  int named = 0;
  for (int extended = 0; extended < 2; ++extended) {
    // Scan codes stop below 0x80 because that bit marks a release in the byte sent.
    for (std::uint8_t scan = 1; scan < 0x80; ++scan) {
      const pc::Key key{scan, extended == 1};
      const std::string name = pc::key_name(key);
      if (name.empty()) continue;
      ++named;
      pc::Key back;
      ASSERT_TRUE(pc::key_for_name(name, back)) << name;
      // Only the scan code and the extended flag are compared; the shifted flag is left out.
      EXPECT_EQ((pc::Key{back.scan, back.extended}), key) << name;
    }
  }
  // The 83 keys of the PC keyboard; the 102nd, F11 and F12; 18 grey keys with the three of the
  // desktop.
  EXPECT_EQ(named, 83 + 3 + 18);
  // A key's name ignores Shift, so a shifted 'a' is not named "A".
  EXPECT_EQ(pc::key_name(pc::Key{0x1E, false, true}), "a");
}

}  // namespace
