/*
 * Drives the speaker through its ports and traces tone changes; delays wait in machine time.
 */
#include "platform/machine/machine_state.h"
#include "platform/ports.h"
#include "platform/speaker.h"
#include "platform/timer.h"

namespace pc {

void sound(unsigned hz) {
  // Above 18 Hz the divisor fits 16 bits: 19 gives 62799, while 18 would give 66287.
  if (hz <= kLowestTone) return;
  const unsigned divisor = kToneClock / hz;
  const std::uint8_t gate = inportb(kSpeakerPort);
  if ((gate & kSpeakerOn) == 0) {
    outportb(kSpeakerPort, gate | kSpeakerOn);
    outportb(kPitControl, pit_control_word(2, PitAccess::low_then_high, kPitSquareWave));
  }
  // Low byte first, as the control word sets: 440 Hz gives 2711, sent as 0x97 then 0x0A.
  outportb(kPitCounter2, std::uint8_t(divisor));
  outportb(kPitCounter2, std::uint8_t(divisor >> 8));
  MachineState& s = state();
  if (s.speaker.set_tone(hz)) s.board.trace(TraceEvent::Kind::tone, hz);
}

void nosound() {
  outportb(kSpeakerPort, inportb(kSpeakerPort) & ~kSpeakerOn);
  MachineState& s = state();
  if (s.speaker.set_tone(0)) s.board.trace(TraceEvent::Kind::tone_off, 0);
}

void delay(unsigned milliseconds) {
  MachineState& s = state();
  wait_until(s, s.board.now + MachineTime::from_ms(milliseconds));
}

}  // namespace pc
