#include "platform/bios.h"

#include <cstring>

#include "platform/machine_state.h"
#include "platform/ports.h"

namespace pc {

namespace {

constexpr std::uint16_t kBufferStart = 0x1E;
constexpr std::uint16_t kBufferEnd = 0x3E;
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
    const unsigned n = scan - 0x3B;
    if (flags & kAlt) return std::uint16_t((0x68 + n) << 8);
    if (flags & kCtrl) return std::uint16_t((0x5E + n) << 8);
    if (shift) return std::uint16_t((0x54 + n) << 8);
    return std::uint16_t(scan << 8);
  }
  if (scan >= 0x47 && scan <= 0x53) {  // keypad: Shift turns Num Lock the other way
    const char c = kKeypad[scan - 0x47];
    const bool digits = ((flags & kNumLock) != 0) != shift;
    if (c == '-' || c == '+' || (digits && !(flags & (kAlt | kCtrl)))) {
      return std::uint16_t(scan << 8 | std::uint8_t(c));
    }
    return std::uint16_t(scan << 8);
  }
  if (scan >= sizeof kPlain - 1) return 0;
  char c = shift ? kShifted[scan] : kPlain[scan];
  if (c == 0 && kPlain[scan] == 0) return 0;  // modifiers
  const bool letter = (kPlain[scan] >= 'a' && kPlain[scan] <= 'z');
  if (letter && (flags & kCapsLock)) c = shift ? kPlain[scan] : kShifted[scan];
  if (flags & kAlt) return std::uint16_t(scan << 8);
  if (flags & kCtrl) {
    if (letter) return std::uint16_t(scan << 8 | (kPlain[scan] - 'a' + 1));
    if (scan == 0x1C) return 0x1C0A;
    if (scan == 0x0E) return 0x0E7F;
    if (scan == 0x01) return 0x011B;
    return 0;
  }
  return std::uint16_t(scan << 8 | std::uint8_t(c));
}

void store_key(MachineState& s, std::uint16_t code) {
  const std::uint16_t tail = read16(s, 0x1C);
  std::uint16_t next = std::uint16_t(tail + 2);
  if (next >= kBufferEnd) next = kBufferStart;
  if (next == read16(s, 0x1A)) return;  // full: the key is lost
  write16(s, tail, code);
  write16(s, 0x1C, next);
}

const std::uint8_t kDefaultColours[32][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}, {0, 0, 0},    {5, 5, 5},
    {8, 8, 8},    {11, 11, 11}, {14, 14, 14}, {17, 17, 17}, {20, 20, 20}, {24, 24, 24},
    {28, 28, 28}, {32, 32, 32}, {36, 36, 36}, {40, 40, 40}, {45, 45, 45}, {50, 50, 50},
    {56, 56, 56}, {63, 63, 63}};

}  // namespace

void bios_timer_handler() {
  MachineState& s = state();
  std::uint32_t ticks = (read16(s, 0x6C) | std::uint32_t(read16(s, 0x6E)) << 16) + 1;
  if (ticks >= 0x1800B0) {  // midnight
    ticks = 0;
    s.bda[0x70] = 1;
  }
  write16(s, 0x6C, std::uint16_t(ticks));
  write16(s, 0x6E, std::uint16_t(ticks >> 16));
  if (InterruptHandler user = s.vectors[0x1C]) user();
  outportb(0x20, 0x20);
}

void bios_keyboard_handler() {
  const std::uint8_t byte = inportb(0x60);
  MachineState& s = state();
  if (byte == 0xE0 || byte == 0xE1) {
    s.bios_e0 = byte == 0xE0;
  } else {
    const bool extended = s.bios_e0;
    s.bios_e0 = false;
    const bool release = byte & 0x80;
    const std::uint8_t scan = byte & 0x7F;
    std::uint8_t& flags = s.bda[0x17];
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
  write16(s, 0x1A, kBufferStart);
  write16(s, 0x1C, kBufferStart);
  s.bda[0x17] = kNumLock;  // as most BIOSes leave it at power-on
  vga_set_mode(s, 3);
}

void vga_set_mode(MachineState& s, std::uint8_t mode) {
  s.mode = mode;
  std::memset(s.vram.get(), 0, kVideoMemoryBytes);
  std::memset(s.seq, 0, sizeof s.seq);
  std::memset(s.gc, 0, sizeof s.gc);
  std::memset(s.crtc, 0, sizeof s.crtc);
  s.seq[2] = 0x0F;
  s.seq[4] = mode == 0x13 ? 0x0E : 0x02;
  s.gc[5] = mode == 0x13 ? 0x40 : 0x10;
  std::memset(s.dac, 0, sizeof s.dac);
  std::memcpy(s.dac, kDefaultColours, sizeof kDefaultColours);
  s.dac_write = s.dac_read = s.dac_write_part = s.dac_read_part = 0;
}

void bios_set_video_mode(std::uint8_t mode) {
  MachineState& s = state();
  service_cost(s, 20);
  vga_set_mode(s, mode);
  emit(s, TraceEvent::Kind::mode, mode);
  run_due(s);
}

void bios_display_off(bool off) {
  MachineState& s = state();
  service_cost(s, 3);
  s.seq[1] = off ? (s.seq[1] | 0x20) : (s.seq[1] & ~0x20);
  run_due(s);
}

std::uint16_t bios_read_key() {
  MachineState& s = state();
  service_cost(s, 3);
  const bool saved = s.interrupts;
  s.interrupts = true;  // the BIOS waits with interrupts enabled
  run_due(s);
  for (;;) {
    const std::uint16_t head = read16(s, 0x1A);
    if (head != read16(s, 0x1C)) {
      const std::uint16_t code = read16(s, head);
      std::uint16_t next = std::uint16_t(head + 2);
      if (next >= kBufferEnd || next < kBufferStart) next = kBufferStart;
      write16(s, 0x1A, next);
      s.interrupts = saved;
      return code;
    }
    const MachineTime before = s.now;
    const std::uint64_t events = s.key_events;
    render_audio(s);
    s.host->key_wait(*s.self);
    run_due(s);
    if (s.now == before && s.key_events == events) wait_until(s, s.self->next_event_time());
  }
}

bool bios_key_waiting() {
  MachineState& s = state();
  service_cost(s, 3);
  run_due(s);
  return read16(s, 0x1A) != read16(s, 0x1C);
}

void bios_wait(std::uint32_t microseconds) {
  MachineState& s = state();
  service_cost(s, 3);
  const std::uint64_t ms = (std::uint64_t(microseconds) + 999) / 1000;
  const bool saved = s.interrupts;
  s.interrupts = true;
  wait_until(s, s.now + MachineTime::from_ms(ms));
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
