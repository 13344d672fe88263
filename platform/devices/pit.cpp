/*
 * Derives counter values from elapsed clocks and a divisor, and assembles counts from port bytes.
 * control picks a channel's byte order or latches its count, write gathers the bytes and hands a
 * complete count to load, and read returns the latch or the live count in the same byte order.
 * Loading channel 0 also sets the next tick.
 */
#include "platform/devices/pit.h"

#include <algorithm>

namespace pc {

std::uint16_t Pit::count(int channel, MachineTime now) const {
  const PitChannel& c = channels_[channel];
  const std::uint64_t elapsed = now.clocks - std::min(now.clocks, c.start.clocks);
  // With divisor 1000 and 2500 clocks elapsed this gives 1000 - 500 = 500. A divisor of 65536 at
  // its start reads as 0 in 16 bits.
  return std::uint16_t(c.divisor - elapsed % c.divisor);
}

std::uint8_t Pit::read(int channel, MachineTime now) {
  PitChannel& c = channels_[channel];
  const std::uint16_t value16 = c.latched ? c.latch : count(channel, now);
  std::uint8_t value;
  if (c.access == 1) {
    value = std::uint8_t(value16);
  } else if (c.access == 2) {
    value = std::uint8_t(value16 >> 8);
  } else {
    value = c.read_high ? std::uint8_t(value16 >> 8) : std::uint8_t(value16);
    c.read_high = !c.read_high;
  }
  // read_high has just been flipped, so false here means that the high byte has gone out and the
  // latch is used up.
  if (c.latched && (c.access != 3 || !c.read_high)) c.latched = false;
  return value;
}

void Pit::load(Scheduler& scheduler, int channel, std::uint32_t value, MachineTime now) {
  PitChannel& c = channels_[channel];
  c.divisor = value == 0 ? 65536 : value;
  c.loaded = true;
  c.start = now;
  if (channel == 0) next_tick_.set(scheduler, now + MachineTime{c.divisor});
}

// Ask before write, which flips write_high.
bool Pit::write_loads(int channel) const {
  const PitChannel& c = channels_[channel];
  return c.access != 3 || c.write_high;
}

void Pit::write(Scheduler& scheduler, int channel, std::uint8_t value, MachineTime now) {
  PitChannel& c = channels_[channel];
  if (c.access == 1) {
    load(scheduler, channel, value, now);
  } else if (c.access == 2) {
    load(scheduler, channel, std::uint32_t(value) << 8, now);
  } else if (!c.write_high) {
    c.low = value;
    c.write_high = true;
  } else {
    c.write_high = false;
    // Low 0xA9 then high 0x04 loads 0x04A9, or 1193.
    load(scheduler, channel, std::uint32_t(value) << 8 | c.low, now);
  }
}

bool Pit::control_changes_mode(std::uint8_t value) {
  return (value >> 6) != 3 && ((value >> 4) & 3) != 0;
}

void Pit::control(std::uint8_t value, MachineTime now) {
  const int channel = value >> 6;
  if (channel == 3) return;  // read-back: not on the PC's 8253
  PitChannel& c = channels_[channel];
  const std::uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    c.latch = count(channel, now);
    c.latched = true;
    c.read_high = false;
    return;
  }
  c.access = access;
  c.write_high = false;
  c.read_high = false;
  c.latched = false;
  // A new mode stops the counter until its count arrives (silence on channel 2).
  if (channel == 2) c.loaded = false;
}

}  // namespace pc
