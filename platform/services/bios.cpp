// The BIOS at power-on, its timer handler on vector 8 and user tick on vector 0x1C, the wait
// service (interrupt 0x15) and the data area. The keyboard and video services have files of
// their own (bios_keyboard.cpp, bios_video.cpp).
#include "platform/bios.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/services/bios_internal.h"
#include "platform/vga.h"

namespace pc {

namespace {

constexpr unsigned kServiceCost = 3;
// Ticks from midnight to midnight: the count goes back to 0 there.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

void bios_timer_handler() {
  MachineState& s = state();
  std::uint32_t ticks =
      (bda_word(s, bda::kTicks) | std::uint32_t(bda_word(s, bda::kTicks + 2)) << 16) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    s.bda[bda::kMidnight] = 1;
  }
  set_bda_word(s, bda::kTicks, std::uint16_t(ticks));
  set_bda_word(s, bda::kTicks + 2, std::uint16_t(ticks >> 16));
  if (InterruptHandler user = s.vectors[kUserTickVector]) user();
  outportb(kPicCommandPort, kEndOfInterrupt);
}

void bios_user_tick() {}

}  // namespace

void bios_reset(MachineState& s) {
  s.vectors[kTimerVector] = bios_timer_handler;
  s.vectors[kKeyboardVector] = bios_keyboard_handler;
  s.vectors[kUserTickVector] = bios_user_tick;
  bios_keyboard_reset(s);
  s.vga.set_mode(kTextMode);
}

void bios_wait(std::uint32_t microseconds) {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  const bool saved = s.interrupts;
  s.interrupts = true;
  wait_until(s, s.board.now + MachineTime::from_us_in_whole_ms(microseconds));
  s.interrupts = saved;
}

namespace {

// The data area is memory the interrupt handlers write: due interrupts land before an access.
MachineState& bda_state() {
  MachineState& s = state();
  run_due(s);
  return s;
}

}  // namespace

std::uint8_t bda_read8(std::uint16_t offset) {
  return bda_state().bda[offset & 0xFF];
}
std::uint16_t bda_read16(std::uint16_t offset) {
  return bda_word(bda_state(), offset);
}
std::uint32_t bda_read32(std::uint16_t offset) {
  const MachineState& s = bda_state();
  return bda_word(s, offset) | std::uint32_t(bda_word(s, std::uint16_t(offset + 2))) << 16;
}
void bda_write8(std::uint16_t offset, std::uint8_t value) {
  bda_state().bda[offset & 0xFF] = value;
}
void bda_write16(std::uint16_t offset, std::uint16_t value) {
  set_bda_word(bda_state(), offset, value);
}

}  // namespace pc
