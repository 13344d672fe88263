#pragma once
// A device of the machine, as the machine sees it: the ports it answers, its timed events, the
// sound it plays. A device takes what it offers from the board in its constructor
// (Board::take_ports, take_events, take_sound: platform/machine/board.h); the machine asks each
// device only what it took. The defaults are a device that offers nothing of that kind.
#include <cstddef>
#include <cstdint>

#include "platform/machine_time.h"

namespace pc {

// What a port no device answers reads: the ISA bus's lines float high.
inline constexpr std::uint8_t kOpenBus = 0xFF;

// The machine's sound over one stretch of samples at kFmSampleRate, being mixed: each device adds
// its own; the first to play may write its samples straight over the silence.
class Mix {
 public:
  Mix(std::int16_t* buffer, std::size_t count, std::uint64_t first)
      : buffer_(buffer), count_(count), first_(first) {}
  std::size_t count() const { return count_; }
  // The number of the first sample since power-on.
  std::uint64_t first() const { return first_; }
  // True while no device has played into it.
  bool silent() const { return silent_; }
  // The samples to write a device's sound into, while silent().
  std::int16_t* write_over() {
    silent_ = false;
    return buffer_;
  }
  // The samples so far, to add a device's sound to (zeros while silent).
  std::int16_t* samples() {
    if (silent_) {
      for (std::size_t i = 0; i < count_; ++i) buffer_[i] = 0;
      silent_ = false;
    }
    return buffer_;
  }

 private:
  std::int16_t* buffer_;
  std::size_t count_;
  std::uint64_t first_;
  bool silent_ = true;
};

class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // A read and a write of one of the device's ports at machine time now (the bus has charged
  // the access's time already).
  virtual std::uint8_t read_port(std::uint16_t port, MachineTime now) {
    (void)port;
    (void)now;
    return kOpenBus;
  }
  virtual void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) {
    (void)port;
    (void)value;
    (void)now;
  }
  // Reads of `port` that give the same value until `end` while no port is written and no event
  // runs: true with that value, so that the machine answers them itself or moves time instead
  // of reading one microsecond at a time. Only for a value that nothing but time and writes to
  // ports change; false when a read may change something or the device cannot say.
  virtual bool reads_steady_until(std::uint16_t port, MachineTime end, std::uint8_t& value) {
    (void)port;
    (void)end;
    (void)value;
    return false;
  }
  // A 16-bit read of `port` takes both bytes from it (a PIT counter through its flip-flop)
  // rather than the high byte from port + 1.
  virtual bool reads_words_at_one_port(std::uint16_t port) const {
    (void)port;
    return false;
  }

  // Machine time has reached the time the device set in its EventTime (Board::take_events):
  // the device does what falls due then, and sets the time of its next event.
  virtual void run_event() {}
  // The interrupt controller ended the IRQ on a line the device watches (Pic::watch).
  virtual void irq_ended() {}

  // Adds the device's sound to the mix (the machine renders sound up to the time of each change
  // of it, so that the device's state holds for the whole mix).
  virtual void play(Mix& mix) { (void)mix; }

 protected:
  ~Device() = default;
};

}  // namespace pc
