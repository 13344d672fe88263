// The BIOS keyboard: the handler on vector 9 that turns the keyboard controller's bytes into
// keys in the buffer of the data area, and the keyboard service, interrupt 0x16.
#include "platform/bios.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/services/bios_internal.h"

namespace pc {

namespace {

using bda::kKeyboardBuffer, bda::kKeyboardBufferEnd, bda::kKeyboardHead, bda::kKeyboardTail;
using keyboard_flags::kAlt, keyboard_flags::kCapsLock, keyboard_flags::kCtrl,
    keyboard_flags::kLeftShift, keyboard_flags::kNumLock, keyboard_flags::kRightShift;

// A service costs a few port accesses.
constexpr unsigned kServiceCost = 3;

// Scan codes: F1 to F10, the keypad's 7 to . (Home to Delete as grey keys), the grey /.
constexpr std::uint8_t kF1 = 0x3B, kF10 = 0x44;
constexpr std::uint8_t kKeypadFirst = 0x47, kKeypadLast = 0x53;
constexpr std::uint8_t kSlash = 0x35;
// The BIOS's codes of F1 with Shift, Ctrl and Alt held (F2 to F10 follow), in the high byte.
constexpr std::uint8_t kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68;
// What Ctrl makes of Enter, Backspace and Esc; the Ctrl letters are 1 to 26.
constexpr std::uint16_t kCtrlEnter = 0x1C0A, kCtrlBackspace = 0x0E7F, kCtrlEsc = 0x011B;
// The keys whose characters have a control code: 2 (@, NUL), 6 (^), -, [, \ and ].
constexpr std::uint16_t kCtrlPunctuation[] = {0x0300, 0x071E, 0x0C1F, 0x1A1B, 0x2B1C, 0x1B1D};
// The keypad's characters with Num Lock on, scan codes 0x47 to 0x53 (- and + have theirs always).
constexpr char kKeypad[] = "789-456+1230.";
static_assert(sizeof kKeypad - 1 == kKeypadLast - kKeypadFirst + 1);

// US layout, the keys with scan codes below kLayoutKeys: unshifted and shifted characters.
constexpr std::uint8_t kLayoutKeys = 0x3A;
constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\0"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
static_assert(sizeof kPlain == kLayoutKeys + 1 && sizeof kShifted == sizeof kPlain);

std::uint16_t code(std::uint8_t scan, std::uint8_t character = 0) {
  return std::uint16_t(scan << 8 | character);
}

// The BIOS code of a make code, or 0 when the key stores nothing.
std::uint16_t translate(std::uint8_t scan, bool extended, std::uint8_t flags) {
  const bool shift = flags & (kLeftShift | kRightShift);
  if (extended) {
    if (scan == keys::enter.scan) return code(scan, '\r');  // grey Enter
    if (scan == kSlash) return code(scan, '/');             // grey /
    if (scan >= kKeypadFirst && scan <= kKeypadLast) return code(scan);
    return 0;
  }
  if (scan >= kF1 && scan <= kF10) {
    const unsigned n = scan - kF1;
    if (flags & kAlt) return code(std::uint8_t(kAltF1 + n));
    if (flags & kCtrl) return code(std::uint8_t(kCtrlF1 + n));
    if (shift) return code(std::uint8_t(kShiftF1 + n));
    return code(scan);
  }
  if (scan >= kKeypadFirst && scan <= kKeypadLast) {  // keypad: Shift turns Num Lock the other way
    const char c = kKeypad[scan - kKeypadFirst];
    const bool digits = ((flags & kNumLock) != 0) != shift;
    if (c == '-' || c == '+' || (digits && !(flags & (kAlt | kCtrl)))) {
      return code(scan, std::uint8_t(c));
    }
    return code(scan);
  }
  if (scan >= kLayoutKeys) return 0;
  char c = shift ? kShifted[scan] : kPlain[scan];
  if (c == 0 && kPlain[scan] == 0) return 0;  // modifiers
  const bool letter = (kPlain[scan] >= 'a' && kPlain[scan] <= 'z');
  if (letter && (flags & kCapsLock)) c = shift ? kPlain[scan] : kShifted[scan];
  if (flags & kAlt) return code(scan);
  if (flags & kCtrl) {
    if (letter) return code(scan, std::uint8_t(kPlain[scan] - 'a' + 1));
    if (scan == keys::enter.scan) return kCtrlEnter;
    if (scan == keys::backspace.scan) return kCtrlBackspace;
    if (scan == keys::esc.scan) return kCtrlEsc;
    if (scan == keys::space.scan) return code(scan, ' ');  // Space stays a space
    for (const std::uint16_t control : kCtrlPunctuation) {
      if (control >> 8 == scan) return control;
    }
    return 0;
  }
  return code(scan, std::uint8_t(c));
}

void store_key(MachineState& s, std::uint16_t key) {
  const std::uint16_t tail = bda_word(s, kKeyboardTail);
  std::uint16_t next = std::uint16_t(tail + 2);
  if (next >= kKeyboardBufferEnd) next = kKeyboardBuffer;
  if (next == bda_word(s, kKeyboardHead)) return;  // full: the key is lost
  set_bda_word(s, tail, key);
  set_bda_word(s, kKeyboardTail, next);
}

// The flag a modifier key holds while down, 0 for another key. E0 2A and E0 36 are the fake
// shifts the keyboard sends around the grey keys: they hold nothing.
std::uint8_t modifier_flag(std::uint8_t scan, bool extended) {
  if (scan == keys::left_shift.scan) return extended ? 0 : kLeftShift;
  if (scan == keys::right_shift.scan) return extended ? 0 : kRightShift;
  if (scan == keys::ctrl.scan) return kCtrl;
  if (scan == keys::alt.scan) return kAlt;
  return 0;
}

}  // namespace

void bios_keyboard_handler() {
  const std::uint8_t byte = inportb(kKeyboardDataPort);
  MachineState& s = state();
  if (byte == kExtendedPrefix || byte == kPausePrefix) {
    s.bios_e0 = byte == kExtendedPrefix;
  } else {
    const bool extended = s.bios_e0;
    s.bios_e0 = false;
    const bool release = byte & kBreakBit;
    const std::uint8_t scan = byte & ~kBreakBit;
    std::uint8_t& flags = s.bda[bda::kKeyboardFlags];
    const std::uint8_t modifier = modifier_flag(scan, extended);
    if (modifier != 0 || scan == keys::left_shift.scan || scan == keys::right_shift.scan) {
      flags = release ? (flags & ~modifier) : (flags | modifier);
    } else if (scan == keys::caps_lock.scan) {
      if (!release) flags ^= kCapsLock;
    } else if (scan == keys::num_lock.scan && !extended) {
      if (!release) flags ^= kNumLock;
    } else if (!release) {
      if (std::uint16_t key = translate(scan, extended, flags)) store_key(s, key);
    }
  }
  outportb(kPicCommandPort, kEndOfInterrupt);
}

void bios_keyboard_reset(MachineState& s) {
  set_bda_word(s, kKeyboardHead, kKeyboardBuffer);
  set_bda_word(s, kKeyboardTail, kKeyboardBuffer);
  s.bda[bda::kKeyboardFlags] = kNumLock;  // as most BIOSes leave it at power-on
}

std::uint16_t bios_read_key() {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  const bool saved = s.interrupts;
  s.interrupts = true;  // the BIOS waits with interrupts enabled
  run_due(s);
  for (;;) {
    const std::uint16_t head = bda_word(s, kKeyboardHead);
    if (head != bda_word(s, kKeyboardTail)) {
      const std::uint16_t key = bda_word(s, head);
      std::uint16_t next = std::uint16_t(head + 2);
      if (next >= kKeyboardBufferEnd || next < kKeyboardBuffer) next = kKeyboardBuffer;
      set_bda_word(s, kKeyboardHead, next);
      s.interrupts = saved;
      return key;
    }
    const MachineTime before = s.board.now;
    const std::uint64_t events = s.keyboard.key_events();
    s.board.render_audio();
    s.board.host().key_wait(s.board.machine());
    run_due(s);
    if (s.board.now == before && s.keyboard.key_events() == events)
      wait_until(s, s.board.machine().next_event_time());
  }
}

bool bios_key_waiting() {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  run_due(s);
  return bda_word(s, kKeyboardHead) != bda_word(s, kKeyboardTail);
}

}  // namespace pc
