/*
 * Keeps one time-ordered queue of key bytes: press, release and repeat feed it through insert,
 * which also posts the byte's time to the scheduler, and latch takes from its front.
 */
#include "platform/devices/keyboard_controller.h"

#include <algorithm>

namespace pc {

void KeyboardController::insert(Scheduler& scheduler, MachineTime at, std::uint8_t byte) {
  // upper_bound puts a byte after those with an equal time, so a 0xE0 prefix stays ahead of its
  // scan code.
  auto it = std::upper_bound(bytes_.begin(), bytes_.end(), at,
                             [](MachineTime t, const KeyByte& k) { return t < k.time; });
  bytes_.insert(it, KeyByte{at, byte});
  scheduler.post(at);
}

void KeyboardController::send(Scheduler& scheduler, Key key, bool release, MachineTime at) {
  if (key.extended) insert(scheduler, at, 0xE0);
  insert(scheduler, at, std::uint8_t((key.scan & 0x7F) | (release ? 0x80 : 0)));
  ++key_events_;
}

void KeyboardController::press(Scheduler& scheduler, Key key, MachineTime at, bool typematic) {
  send(scheduler, key, false, at);
  repeating_ = typematic;
  repeat_key_ = Key{key.scan, key.extended};
  next_repeat_.set(scheduler, at + kRepeatDelay);
}

void KeyboardController::release(Scheduler& scheduler, Key key, MachineTime at) {
  send(scheduler, key, true, at);
  if (repeating_ && repeat_key_ == Key{key.scan, key.extended}) repeating_ = false;
}

// Needs has_byte(): front and pop_front on an empty deque are undefined.
void KeyboardController::latch() {
  data_ = bytes_.front().byte;
  bytes_.pop_front();
}

void KeyboardController::repeat(Scheduler& scheduler) {
  const MachineTime t = next_repeat_.get();
  // Counted from the scheduled time, so that a late call does not shift later repeats.
  next_repeat_.set(scheduler, t + kRepeatPeriod);
  if (repeat_key_.extended) insert(scheduler, t, 0xE0);
  insert(scheduler, t, repeat_key_.scan);
}

}  // namespace pc
