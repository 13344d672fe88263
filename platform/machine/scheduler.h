#pragma once
// The machine's scheduler: the horizon before which no device has an event due, and the host's
// timed actions. Whatever may happen earlier than the horizon posts its time here (a device's
// EventTime does so whenever it is set, platform/machine/board.h): no change goes unseen.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/machine_time.h"

namespace pc {

// Later than any event: the time of an event that is not coming.
inline constexpr MachineTime kNever{~std::uint64_t{0}};

class Scheduler {
 public:
  // Something may happen at t (past or present: at the next platform call).
  void post(MachineTime t) {
    if (t < horizon_) horizon_ = t;
  }
  // The machine found nothing due before next: the horizon moves there.
  void settle(MachineTime next) { horizon_ = next; }
  bool due(MachineTime now) const { return now >= horizon_; }
  MachineTime horizon() const { return horizon_; }

  // Timed actions of the host; equal times run in the order scheduled.
  void schedule(MachineTime t, std::function<void()> action) {
    actions_.emplace(t, std::move(action));
    post(t);
  }
  bool has_actions() const { return !actions_.empty(); }
  MachineTime next_action() const { return actions_.begin()->first; }  // when has_actions()
  std::function<void()> take_action() {
    auto node = actions_.extract(actions_.begin());
    return std::move(node.mapped());
  }

 private:
  MachineTime horizon_;
  std::multimap<MachineTime, std::function<void()>> actions_;
};

}  // namespace pc
