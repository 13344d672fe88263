#pragma once
// The keyboard controller at port 0x60 and the keyboard's typematic repeat: host key events
// become set-1 bytes that wait in the controller, in time order, until IRQ 1 is free to latch
// the next one into the data port.
#include <cstdint>
#include <deque>

#include "platform/devices/pic.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/machine/board.h"

namespace pc {

// A held key repeats after this long, then this often (10.9 a second).
inline constexpr MachineTime kRepeatDelay = MachineTime::from_ms(500);
inline constexpr MachineTime kRepeatPeriod = MachineTime::from_us(91743);

class KeyboardController final : public Device {
 public:
  KeyboardController(Board& board, Pic& pic);

  // A press at `at`; with typematic the key repeats until released or another key is pressed.
  void press(Key key, MachineTime at, bool typematic);
  void release(Key key, MachineTime at);
  // Key events pressed or released so far.
  std::uint64_t key_events() const { return key_events_; }

  // The data port reads the byte latched last.
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override;
  // The next byte when IRQ 1 is free (it waits in the controller until then), or the held key's
  // repeat; the byte first when both fall at once.
  void run_event() override;
  // IRQ 1 is free again: the next byte may go.
  void irq_ended() override { reschedule(); }

 private:
  struct KeyByte {
    MachineTime time;
    std::uint8_t byte;
  };
  bool byte_latchable() const { return !bytes_.empty() && !pic_.busy(kKeyboardIrq); }
  void insert(MachineTime at, std::uint8_t byte);
  void send(Key key, bool release, MachineTime at);
  // The next event's time: the earlier of the latchable byte and the repeat.
  void reschedule();

  Board& board_;
  Pic& pic_;
  std::deque<KeyByte> bytes_;
  std::uint8_t data_ = 0;
  std::uint64_t key_events_ = 0;
  bool repeating_ = false;
  Key repeat_key_;
  MachineTime next_repeat_;
  EventTime next_event_;
};

}  // namespace pc
