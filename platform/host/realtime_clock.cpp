/*
 * Converts between machine time, counted in PIT clocks, and wall-clock nanoseconds, through one
 * shared origin that follow() sets and moves.
 */
#include "platform/host/realtime_clock.h"

namespace pc {

namespace {

RealtimeClock::Reading since_start(MachineTime t) {
  return RealtimeClock::Reading(
      std::int64_t((unsigned __int128)t.clocks * 1000000000 / kPitHz));
}

}  // namespace

void RealtimeClock::follow(MachineTime machine_now, Reading now) {
  // A lag beyond kMaxLag moves the origin, so the machine resumes from its present time instead of
  // racing to catch up.
  if (!started_ || machine_time_at(now - kMaxLag) > machine_now) {
    started_ = true;
    origin_ = now - since_start(machine_now);
  }
}

MachineTime RealtimeClock::machine_time_at(Reading t) const {
  const std::int64_t ns = (t - origin_).count();
  if (ns <= 0) return MachineTime{};
  return MachineTime{std::uint64_t((unsigned __int128)ns * kPitHz / 1000000000)};
}

RealtimeClock::Reading RealtimeClock::reading_at(MachineTime t) const {
  return origin_ + since_start(t);
}

}  // namespace pc
