/*
 * Feeds the keyboard interrupt from a queue of timed bytes. press and release put bytes in through
 * send and insert, and run_event moves one into the data port and raises IRQ 1. One event time
 * serves both the queue and the repeat, so a change to either has to end in reschedule.
 */
#include "platform/devices/keyboard_controller.h"

#include <algorithm>

#include "platform/interrupts.h"

namespace pc {

KeyboardController::KeyboardController(Board& board, Pic& pic)
    : board_(board), pic_(pic), next_event_(board.take_events(*this)) {
  board.take_ports(*this, kKeyboardDataPort, kKeyboardDataPort);
  pic.watch(kKeyboardIrq, *this);
}

void KeyboardController::reschedule() {
  MachineTime t = byte_latchable() ? bytes_.front().time : kNever;
  if (repeating_ && next_repeat_ < t) t = next_repeat_;
  next_event_.set(t);
}

void KeyboardController::insert(MachineTime at, std::uint8_t byte) {
  // upper_bound puts a byte behind those of the same time, which keeps the 0xE0 prefix ahead of
  // its scan code.
  auto it = std::upper_bound(bytes_.begin(), bytes_.end(), at,
                             [](MachineTime t, const KeyByte& k) { return t < k.time; });
  bytes_.insert(it, KeyByte{at, byte});
  board_.scheduler.post(at);
  reschedule();
}

void KeyboardController::send(Key key, bool release, MachineTime at) {
  if (key.extended) insert(at, kExtendedPrefix);
  insert(at, std::uint8_t((key.scan & ~kBreakBit) | (release ? kBreakBit : 0)));
  ++key_events_;
}

void KeyboardController::press(Key key, MachineTime at, bool typematic) {
  send(key, false, at);
  repeating_ = typematic;
  repeat_key_ = Key{key.scan, key.extended};
  next_repeat_ = at + kRepeatDelay;
  board_.scheduler.post(next_repeat_);
  reschedule();
}

void KeyboardController::release(Key key, MachineTime at) {
  send(key, true, at);
  // Only the repeating key's own release stops the repeat: with A held and then B, letting A go
  // leaves B repeating.
  if (repeating_ && repeat_key_ == Key{key.scan, key.extended}) repeating_ = false;
  reschedule();
}

std::uint8_t KeyboardController::read_port(std::uint16_t, MachineTime) {
  return data_;
}

void KeyboardController::run_event() {
  if (byte_latchable() && (!repeating_ || bytes_.front().time <= next_repeat_)) {
    data_ = bytes_.front().byte;
    bytes_.pop_front();
    pic_.raise(kKeyboardIrq, board_.now);  // it waited in the controller until IRQ 1 was free
    reschedule();
    return;
  }
  // The held key sends its make code again.
  const MachineTime t = next_repeat_;
  // Counted from the due time, so an event that runs late does not slow the rate.
  next_repeat_ = t + kRepeatPeriod;
  board_.scheduler.post(next_repeat_);
  if (repeat_key_.extended) insert(t, kExtendedPrefix);
  insert(t, repeat_key_.scan);
  reschedule();
}

}  // namespace pc
