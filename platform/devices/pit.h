#pragma once
// The 8253 timer at ports 0x40 to 0x43 (platform/timer.h): channel 0 raises IRQ 0 at the end of
// each count, channel 2 drives the speaker. Counts are not stepped: a count is worked out from
// the time its channel began.
#include <cstdint>

#include "platform/devices/pic.h"
#include "platform/machine/board.h"
#include "platform/timer.h"

namespace pc {

struct PitChannel {
  std::uint32_t divisor = kPitLargestDivisor;
  PitAccess access = PitAccess::low_then_high;
  bool write_high = false;  // next write of a low-then-high load is the high byte
  std::uint8_t low = 0;
  bool loaded = false;  // a count is in (channel 2 is silent between control and count)
  bool read_high = false;
  bool latched = false;
  std::uint16_t latch = 0;
  MachineTime start;  // when the current count began
};

class Pit final : public Device {
 public:
  Pit(Board& board, Pic& pic);

  const PitChannel& channel(int c) const { return channels_[c]; }

  // The counters read their count (or the latched one) and take a divisor, the control port
  // takes a control word; a 16-bit read of a counter reads its port twice.
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) override;
  bool reads_words_at_one_port(std::uint16_t port) const override;
  // The end of channel 0's current count: IRQ 0, and the next count begins.
  void run_event() override;

 private:
  std::uint8_t read(int channel, MachineTime now);
  // True when a write to the channel's port completes a count (its wave changes).
  bool write_loads(int channel) const;
  void write(int channel, std::uint8_t value, MachineTime now);
  // True when a control word changes the channel's mode (a latch command changes nothing).
  static bool control_changes_mode(std::uint8_t value);
  void control(std::uint8_t value, MachineTime now);
  std::uint16_t count(int channel, MachineTime now) const;
  void load(int channel, std::uint32_t count, MachineTime now);

  Board& board_;
  Pic& pic_;
  PitChannel channels_[kPitChannels];
  EventTime next_tick_;  // the end of channel 0's count
};

}  // namespace pc
