#pragma once
// The machine's scheduler: the horizon before which no device has an event due, and the host's
// timed actions. A device keeps its next event time in an EventTime, which is set only through
// the scheduler, so bringing an event forward always lowers the horizon: no change goes unseen.
#include <functional>
#include <map>
#include <utility>

#include "platform/machine_time.h"

namespace pc {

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

// The time of a device's next event, told to the scheduler whenever it is set.
class EventTime {
 public:
  // The scheduler's horizon starts at zero, so a starting time needs no post.
  explicit EventTime(MachineTime t = {}) : time_(t) {}
  MachineTime get() const { return time_; }
  void set(Scheduler& scheduler, MachineTime t) {
    time_ = t;
    scheduler.post(t);
  }

 private:
  MachineTime time_;
};

}  // namespace pc
