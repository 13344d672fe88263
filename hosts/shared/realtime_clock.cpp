/*
 * Converts between clock readings and machine time through one shared origin, which follow sets.
 */
#include "hosts/shared/realtime_clock.h"

namespace pc {

void RealtimeClock::follow(MachineTime machine_now, Reading now) {
  // Machine at 1000 ms, clock showing 1200: 1050 exceeds 1000, so the origin moves.
  if (!started_ || machine_time_at(now - kMaxLag) > machine_now) {
    started_ = true;
    origin_ = now - Reading(machine_now.ns());
  }
}

MachineTime RealtimeClock::machine_time_at(Reading t) const {
  const std::int64_t ns = (t - origin_).count();
  return ns <= 0 ? MachineTime{} : MachineTime::from_ns(std::uint64_t(ns));
}

RealtimeClock::Reading RealtimeClock::reading_at(MachineTime t) const {
  return origin_ + Reading(t.ns());
}

}  // namespace pc
