// The timer service: PIT channel 0 at the song's tick rate, with the previous vector 8 handler
// still called at the standard 18.2 Hz on average.
#include <algorithm>

#include "lib/midi.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/timer.h"

namespace tessera {

std::uint16_t clock_div_low = 0;
std::uint16_t clock_div_high = 1;
std::uint16_t clock_mod = 0;
pc::InterruptHandler old_int_08 = nullptr;
std::uint16_t sound_delay = 0;
std::uint8_t user_routine_on = 0;
TimeOutRoutine time_out_routine = case_time_out;

namespace {

using pc::kEndOfInterrupt, pc::kPicCommandPort, pc::kPitControl, pc::kPitCounter0, pc::kTimerVector;
constexpr std::uint8_t kChannel0SquareWave =
    pc::pit_control_word(0, pc::PitAccess::low_then_high, pc::kPitSquareWave);
constexpr std::uint16_t kFastestDivisor = 119;
// Calls of the routine one after another in one interrupt, catching up with its own overruns.
constexpr unsigned kCatchUpRuns = 16;

}  // namespace

void clock_rate(std::uint16_t divisor) {
  pc::outportb(kPitControl, kChannel0SquareWave);
  pc::outportb(kPitCounter0, static_cast<std::uint8_t>(divisor & 0xFF));
  pc::outportb(kPitCounter0, static_cast<std::uint8_t>(divisor >> 8));
}

void set_clock_rate(std::uint16_t divisor) {
  // A song can ask for any rate up to a tick every clock, faster than this handler can run: the
  // program would never run again. Ticks come no faster than about 10 kHz.
  if (divisor != 0 && divisor < kFastestDivisor) divisor = kFastestDivisor;
  const pc::InterruptState saved = pc::save_and_disable();
  clock_div_low = divisor;
  clock_div_high = divisor == 0 ? 1 : 0;
  clock_rate(divisor);
  pc::restore(saved);
}

void clock_install() {
  clock_rate(0);
  clock_div_high = 1;
  clock_div_low = 0;
  clock_mod = 0;
  user_routine_on = 0;
  old_int_08 = pc::getvect(kTimerVector);
  pc::setvect(kTimerVector, new_clock_int);
}

void clock_uninstall() {
  clock_rate(0);
  pc::setvect(kTimerVector, old_int_08);
}

void start_time_out(std::uint16_t ticks) {
  sound_delay = ticks;
}

void new_clock_int() {
  pc::disable();
  const std::uint32_t sum = std::uint32_t{clock_mod} + clock_div_low;
  clock_mod = static_cast<std::uint16_t>(sum);
  const unsigned carry = sum >> 16;
  if ((clock_div_high + carry) != 0 && old_int_08 != nullptr) {
    old_int_08();  // it acknowledges the interrupt controller itself
  } else {
    pc::outportb(kPicCommandPort, kEndOfInterrupt);
  }
  --sound_delay;
  if (sound_delay == 0 && !user_routine_on) {
    for (unsigned runs = 1;; ++runs) {
      user_routine_on = 1;
      pc::enable();  // ticks may nest while the routine runs; they only count down
      const std::uint16_t r = time_out_routine ? time_out_routine() : 0xFFFF;
      pc::disable();
      user_routine_on = 0;
      const auto arrived = static_cast<std::uint16_t>(0 - sound_delay);
      if (arrived < r) {
        sound_delay = static_cast<std::uint16_t>(sound_delay + r);
        break;
      }
      if (runs == kCatchUpRuns) {
        // A routine that keeps overrunning (a song faster than the chip can be written) would
        // never let the program run again: its backlog is dropped and it waits its own ticks.
        // (What arrived is no measure here: a routine that re-armed itself makes it wrap.)
        sound_delay = std::max<std::uint16_t>(r, 1);
        break;
      }
      // Overran its own wait: due again at once.
      sound_delay = 0;
    }
  }
  // Interrupts come back on with the return from the interrupt, as STI's one-instruction delay
  // before IRET has it: a tick already due is taken after this handler, not nested inside it,
  // so that ticks faster than the handler cannot pile handlers up on the stack.
}

}  // namespace tessera
