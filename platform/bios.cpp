/*
 * Plays the BIOS over the machine state: two hardware interrupt handlers keep the data area
 * current, and the services work from it. A key goes from port 0x60 through bios_keyboard_handler,
 * which tracks the modifier flags, to translate and store_key, and waits in the ring buffer until
 * bios_read_key takes it. The timer handler counts ticks and calls vector 0x1C. bios_reset has to
 * run first, since it installs the vectors and sets up the empty buffer.
 */
#include "platform/bios.h"

#include <cstring>

#include "platform/machine_state.h"
#include "platform/ports.h"

namespace pc {

namespace {

using bda::kKeyboardBuffer, bda::kKeyboardBufferEnd, bda::kKeyboardHead, bda::kKeyboardTail;

// Service costs in port accesses: a mode set programs many registers, the rest a few.
constexpr unsigned kModeSetCost = 20;
constexpr unsigned kServiceCost = 3;
constexpr std::uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
                       kNumLock = 0x20, kCapsLock = 0x40;
constexpr std::uint8_t kNumLockKey = 0x45;
// The keypad's characters with Num Lock on, scan codes 0x47 to 0x53 (- and + have theirs always).
constexpr char kKeypad[] = "789-456+1230.";

// US layout, scan codes 0 to 0x39: unshifted and shifted characters.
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
// Both tables are indexed by scan code, so a lost or added character would shift the keys after
// it; the size check catches that. In kPlain the escape \x1b needs a literal of its own, or the
// digits after it would be read as part of the hex number.
static_assert(sizeof kPlain == 0x3A + 1 && sizeof kShifted == 0x3A + 1);

std::uint16_t read16(const MachineState& s, std::uint16_t offset) {
  return std::uint16_t(s.bda[offset & 0xFF] | s.bda[(offset + 1) & 0xFF] << 8);
}

void write16(MachineState& s, std::uint16_t offset, std::uint16_t value) {
  s.bda[offset & 0xFF] = std::uint8_t(value);
  s.bda[(offset + 1) & 0xFF] = std::uint8_t(value >> 8);
}

// The BIOS code of a make code, or 0 when the key stores nothing.
std::uint16_t translate(std::uint8_t scan, bool extended, std::uint8_t flags) {
  const bool shift = flags & (kLeftShift | kRightShift);
  if (extended) {
    if (scan == 0x1C) return 0x1C0D;  // grey Enter
    if (scan == 0x35) return 0x352F;  // grey /
    if (scan >= 0x47 && scan <= 0x53) return std::uint16_t(scan << 8);
    return 0;
  }
  if (scan >= 0x3B && scan <= 0x44) {  // F1 to F10
    // F3 is scan code 0x3D, so n is 2: 0x6A00 with Alt, 0x6000 with Ctrl, 0x5600 with Shift and
    // 0x3D00 alone. The order of the tests puts Alt before Ctrl and Ctrl before Shift.
    const unsigned n = scan - 0x3B;
    if (flags & kAlt) return std::uint16_t((0x68 + n) << 8);
    if (flags & kCtrl) return std::uint16_t((0x5E + n) << 8);
    if (shift) return std::uint16_t((0x54 + n) << 8);
    return std::uint16_t(scan << 8);
  }
  if (scan >= 0x47 && scan <= 0x53) {  // keypad: Shift turns Num Lock the other way
    const char c = kKeypad[scan - 0x47];
    // With Num Lock on, 0x4B picks kKeypad[4], '4', and gives 0x4B34; with Shift held as well,
    // digits is false and the result is 0x4B00.
    const bool digits = ((flags & kNumLock) != 0) != shift;
    if (c == '-' || c == '+' || (digits && !(flags & (kAlt | kCtrl)))) {
      return std::uint16_t(scan << 8 | std::uint8_t(c));
    }
    return std::uint16_t(scan << 8);
  }
  if (scan >= sizeof kPlain - 1) return 0;
  char c = shift ? kShifted[scan] : kPlain[scan];
  // A zero in kShifted alone does not mean a modifier: Shift with Tab goes on and gives 0x0F00.
  if (c == 0 && kPlain[scan] == 0) return 0;  // modifiers
  const bool letter = (kPlain[scan] >= 'a' && kPlain[scan] <= 'z');
  if (letter && (flags & kCapsLock)) c = shift ? kPlain[scan] : kShifted[scan];
  if (flags & kAlt) return std::uint16_t(scan << 8);
  if (flags & kCtrl) {
    // Taken from the unshifted table, so Shift and Caps Lock make no difference: Ctrl with C gives
    // 0x2E03.
    if (letter) return std::uint16_t(scan << 8 | (kPlain[scan] - 'a' + 1));
    if (scan == 0x1C) return 0x1C0A;
    if (scan == 0x0E) return 0x0E7F;
    if (scan == 0x01) return 0x011B;
    if (scan == 0x39) return 0x3920;  // Space stays a space
    // The keys whose characters have a control code: 2 (@, NUL), 6 (^), -, [, \ and ].
    constexpr std::uint16_t kControlCodes[] = {0x0300, 0x071E, 0x0C1F, 0x1A1B, 0x2B1C, 0x1B1D};
    for (const std::uint16_t code : kControlCodes) {
      if (code >> 8 == scan) return code;
    }
    return 0;
  }
  return std::uint16_t(scan << 8 | std::uint8_t(c));
}

// Head equal to tail means empty, so one of the 16 slots stays free and 15 keys fit. The tail
// wraps from 0x3C to 0x1E.
void store_key(MachineState& s, std::uint16_t code) {
  const std::uint16_t tail = read16(s, kKeyboardTail);
  std::uint16_t next = std::uint16_t(tail + 2);
  if (next >= kKeyboardBufferEnd) next = kKeyboardBuffer;
  if (next == read16(s, kKeyboardHead)) return;  // full: the key is lost
  write16(s, tail, code);
  write16(s, kKeyboardTail, next);
}

}  // namespace

// The end-of-interrupt goes out after the 0x1C handler has run; until then the interrupt
// controller holds back the next timer request.
void bios_timer_handler() {
  MachineState& s = state();
  std::uint32_t ticks =
      (read16(s, bda::kTicks) | std::uint32_t(read16(s, bda::kTicks + 2)) << 16) + 1;
  if (ticks >= 0x1800B0) {  // midnight
    ticks = 0;
    s.bda[bda::kMidnight] = 1;
  }
  write16(s, bda::kTicks, std::uint16_t(ticks));
  write16(s, bda::kTicks + 2, std::uint16_t(ticks >> 16));
  if (InterruptHandler user = s.vectors[0x1C]) user();
  outportb(0x20, 0x20);
}

void bios_keyboard_handler() {
  const std::uint8_t byte = inportb(0x60);
  MachineState& s = state();
  if (byte == 0xE0 || byte == 0xE1) {
    // The prefix comes in an interrupt of its own, so the state remembers it for the next byte;
    // 0xE1 clears it.
    s.bios_e0 = byte == 0xE0;
  } else {
    const bool extended = s.bios_e0;
    s.bios_e0 = false;
    const bool release = byte & 0x80;
    const std::uint8_t scan = byte & 0x7F;
    std::uint8_t& flags = s.bda[bda::kKeyboardFlags];
    std::uint8_t modifier = 0;
    switch (scan) {
      case 0x2A:
        modifier = extended ? 0 : kLeftShift;  // E0 2A is a fake shift of the grey keys
        break;
      case 0x36:
        modifier = extended ? 0 : kRightShift;
        break;
      case 0x1D:
        modifier = kCtrl;
        break;
      case 0x38:
        modifier = kAlt;
        break;
      default:
        break;
    }
    if (modifier != 0 || scan == 0x2A || scan == 0x36) {
      flags = release ? (flags & ~modifier) : (flags | modifier);
    } else if (scan == 0x3A) {
      if (!release) flags ^= kCapsLock;
    } else if (scan == kNumLockKey && !extended) {
      if (!release) flags ^= kNumLock;
    } else if (!release) {
      if (std::uint16_t code = translate(scan, extended, flags)) store_key(s, code);
    }
  }
  outportb(0x20, 0x20);
}

void bios_user_tick() {}

void bios_reset(MachineState& s) {
  s.vectors[8] = bios_timer_handler;
  s.vectors[9] = bios_keyboard_handler;
  s.vectors[0x1C] = bios_user_tick;
  // Equal pointers make the buffer empty. Left at 0, they would have keys stored from the start of
  // the data area, running over the keyboard flags.
  write16(s, kKeyboardHead, kKeyboardBuffer);
  write16(s, kKeyboardTail, kKeyboardBuffer);
  s.bda[bda::kKeyboardFlags] = kNumLock;  // as most BIOSes leave it at power-on
  s.vga.set_mode(3);
}

void bios_set_video_mode(std::uint8_t mode) {
  MachineState& s = state();
  service_cost(s, kModeSetCost);
  s.vga.set_mode(mode);
  emit(s, TraceEvent::Kind::mode, mode);
  run_due(s);
}

void bios_display_off(bool off) {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  s.vga.set_display_off(off);
  run_due(s);
}

// Takes the code at the head and moves the head on; while the buffer is empty it lets the host
// wait and delivers due interrupts, whose handler fills the buffer. With interrupts off no key
// could arrive, so the caller's setting is put back only on return.
std::uint16_t bios_read_key() {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  const bool saved = s.interrupts;
  s.interrupts = true;  // the BIOS waits with interrupts enabled
  run_due(s);
  for (;;) {
    const std::uint16_t head = read16(s, kKeyboardHead);
    if (head != read16(s, kKeyboardTail)) {
      const std::uint16_t code = read16(s, head);
      std::uint16_t next = std::uint16_t(head + 2);
      if (next >= kKeyboardBufferEnd || next < kKeyboardBuffer) next = kKeyboardBuffer;
      write16(s, kKeyboardHead, next);
      s.interrupts = saved;
      return code;
    }
    // Remembered to tell whether key_wait changed anything: if neither the time nor the event
    // count moved, the loop skips to the next event, or it could keep turning at the same moment.
    const MachineTime before = s.now;
    const std::uint64_t events = s.keyboard.key_events();
    render_audio(s);
    s.host->key_wait(*s.self);
    run_due(s);
    if (s.now == before && s.keyboard.key_events() == events)
      wait_until(s, s.self->next_event_time());
  }
}

bool bios_key_waiting() {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  run_due(s);
  return read16(s, kKeyboardHead) != read16(s, kKeyboardTail);
}

void bios_wait(std::uint32_t microseconds) {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  const bool saved = s.interrupts;
  s.interrupts = true;
  wait_until(s, s.now + MachineTime::from_us_in_whole_ms(microseconds));
  s.interrupts = saved;
}

// The data area is memory the interrupt handlers write: due interrupts land before an access.
MachineState& bda_state() {
  MachineState& s = state();
  run_due(s);
  return s;
}

std::uint8_t bda_read8(std::uint16_t offset) {
  return bda_state().bda[offset & 0xFF];
}
std::uint16_t bda_read16(std::uint16_t offset) {
  return read16(bda_state(), offset);
}
// Both halves come from one bda_state call. Between two bda_read16 calls a timer interrupt could
// land: from 0x0000FFFF ticks, the low word 0xFFFF and then the high word 1 would make 0x1FFFF.
std::uint32_t bda_read32(std::uint16_t offset) {
  const MachineState& s = bda_state();
  return read16(s, offset) | std::uint32_t(read16(s, std::uint16_t(offset + 2))) << 16;
}
void bda_write8(std::uint16_t offset, std::uint8_t value) {
  bda_state().bda[offset & 0xFF] = value;
}
void bda_write16(std::uint16_t offset, std::uint16_t value) {
  write16(bda_state(), offset, value);
}

}  // namespace pc
