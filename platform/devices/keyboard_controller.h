#pragma once
// The keyboard controller and the keyboard's typematic repeat: host key events become set-1
// bytes that wait in the controller, in time order, until IRQ 1 is free to latch the next one
// into port 0x60.
#include <cstdint>
#include <deque>

#include "platform/devices/scheduler.h"
#include "platform/keyboard.h"

namespace pc {

// A held key repeats after this long, then this often (10.9 a second).
inline constexpr MachineTime kRepeatDelay = MachineTime::from_ms(500);
inline constexpr MachineTime kRepeatPeriod = MachineTime::from_us(91743);

class KeyboardController {
 public:
  // A press at `at`; with typematic the key repeats until released or another key is pressed.
  void press(Scheduler& scheduler, Key key, MachineTime at, bool typematic);
  void release(Scheduler& scheduler, Key key, MachineTime at);

  bool has_byte() const { return !bytes_.empty(); }
  MachineTime next_byte_time() const { return bytes_.front().time; }  // when has_byte()
  // The next byte moves into port 0x60.
  void latch();
  std::uint8_t data() const { return data_; }

  bool repeating() const { return repeating_; }
  MachineTime next_repeat() const { return next_repeat_.get(); }
  // The held key sends its make code again at the repeat time.
  void repeat(Scheduler& scheduler);

  std::uint64_t key_events() const { return key_events_; }

 private:
  struct KeyByte {
    MachineTime time;
    std::uint8_t byte;
  };
  void insert(Scheduler& scheduler, MachineTime at, std::uint8_t byte);
  void send(Scheduler& scheduler, Key key, bool release, MachineTime at);

  std::deque<KeyByte> bytes_;
  std::uint8_t data_ = 0;
  std::uint64_t key_events_ = 0;
  bool repeating_ = false;
  Key repeat_key_;
  EventTime next_repeat_;
};

}  // namespace pc
