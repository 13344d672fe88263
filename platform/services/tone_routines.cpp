#include "platform/speaker.h"

#include "platform/machine_state.h"
#include "platform/ports.h"

namespace pc {

void sound(unsigned hz) {
  if (hz <= 18) return;
  // The C library's own constant, one below the PIT's clock: its divisors are what it wrote.
  const unsigned divisor = 1193181 / hz;
  const std::uint8_t gate = inportb(0x61);
  if ((gate & 3) == 0) {
    outportb(0x61, gate | 3);
    outportb(0x43, 0xB6);
  }
  outportb(0x42, std::uint8_t(divisor));
  outportb(0x42, std::uint8_t(divisor >> 8));
  MachineState& s = state();
  if (s.speaker.set_tone(hz)) emit(s, TraceEvent::Kind::tone, hz);
}

void nosound() {
  outportb(0x61, inportb(0x61) & ~3);
  MachineState& s = state();
  if (s.speaker.set_tone(0)) emit(s, TraceEvent::Kind::tone_off, 0);
}

void delay(unsigned milliseconds) {
  MachineState& s = state();
  wait_until(s, s.now + MachineTime::from_ms(milliseconds));
}

}  // namespace pc
