#pragma once
// The 8253 timer: channel 0 raises IRQ 0 at the end of each count, channel 2 drives the
// speaker. Counts are not stepped: a count is worked out from the time its channel began.
#include <cstdint>

#include "platform/devices/scheduler.h"

namespace pc {

struct PitChannel {
  std::uint32_t divisor = 65536;
  std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
  bool write_high = false;  // next write of a low-then-high load is the high byte
  std::uint8_t low = 0;
  bool loaded = false;  // a count is in (channel 2 is silent between control and count)
  bool read_high = false;
  bool latched = false;
  std::uint16_t latch = 0;
  MachineTime start;  // when the current count began
};

class Pit {
 public:
  Pit() { channels_[0].loaded = true; }  // the BIOS starts channel 0 at 65536, 18.2 a second

  std::uint8_t read(int channel, MachineTime now);
  // True when a write to the channel's port completes a count (its wave changes).
  bool write_loads(int channel) const;
  void write(Scheduler& scheduler, int channel, std::uint8_t value, MachineTime now);
  // True when a control word changes the channel's mode (a latch command changes nothing).
  static bool control_changes_mode(std::uint8_t value);
  void control(std::uint8_t value, MachineTime now);

  const PitChannel& channel(int c) const { return channels_[c]; }
  // The end of channel 0's current count: the next IRQ 0.
  MachineTime next_tick() const { return next_tick_.get(); }
  void tick(Scheduler& scheduler) {
    next_tick_.set(scheduler, next_tick_.get() + MachineTime{channels_[0].divisor});
  }

 private:
  std::uint16_t count(int channel, MachineTime now) const;
  void load(Scheduler& scheduler, int channel, std::uint32_t count, MachineTime now);

  PitChannel channels_[3];
  EventTime next_tick_{MachineTime{65536}};
};

}  // namespace pc
