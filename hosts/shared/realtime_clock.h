#pragma once
#include "platform/requires_cxx20.h"
// Machine time following a host's steady clock, for the real-time hosts. The machine runs at the
// clock's pace from where it stands; a machine that fell far behind (the process was stopped,
// the desktop stalled, the page was hidden) follows again from where it is instead of rushing
// through the missed time.
#include <chrono>

#include "platform/machine_time.h"

namespace pc {

// Machine time from a host's clock readings.
class RealtimeClock {
 public:
  // A reading of the host's steady clock, from whatever origin that clock has.
  using Reading = std::chrono::nanoseconds;
  static constexpr Reading kMaxLag = std::chrono::milliseconds(150);

  // Ties machine time `machine_now` to the reading `now` on the first call, and again whenever
  // the machine is more than kMaxLag behind the clock.
  void follow(MachineTime machine_now, Reading now);
  bool started() const { return started_; }

  // The machine time the clock shows at `t` (0 before machine time 0), and the reading at which
  // machine time reaches `t`.
  MachineTime machine_time_at(Reading t) const;
  Reading reading_at(MachineTime t) const;

 private:
  bool started_ = false;
  Reading origin_{};  // the reading at machine time 0
};

}  // namespace pc
