/*
 * Models the timer counters by arithmetic: a counter stores its divisor and start time, and its
 * value is worked out when it is read. Port writes go to control, which picks the byte access, or
 * to write, which collects the bytes until load sets a new divisor. Channel 0 also has an event
 * per period, from which run_event raises IRQ 0. Audio is rendered before a mode or divisor
 * changes, so that sound up to that moment keeps the old setting.
 */
#include "platform/devices/pit.h"

#include <algorithm>

#include "platform/interrupts.h"

namespace pc {

namespace {

bool is_counter(std::uint16_t port) {
  return port >= kPitCounter0 && port < kPitCounter0 + kPitChannels;
}

}  // namespace

Pit::Pit(Board& board, Pic& pic)
    : board_(board),
      pic_(pic),
      next_tick_(board.take_events(*this, MachineTime{kPitLargestDivisor})) {
  channels_[0].loaded = true;  // the BIOS starts channel 0 at 65536, 18.2 a second
  board.take_ports(*this, kPitCounter0, kPitControl);
}

std::uint16_t Pit::count(int channel, MachineTime now) const {
  const PitChannel& c = channels_[channel];
  const std::uint64_t elapsed = now.clocks - std::min(now.clocks, c.start.clocks);
  // Counts down from the divisor and starts over: with divisor 1000, 2300 clocks after the start
  // give 1000 - 300 = 700. A full 65536 becomes 0 in the cast.
  return std::uint16_t(c.divisor - elapsed % c.divisor);
}

std::uint8_t Pit::read(int channel, MachineTime now) {
  PitChannel& c = channels_[channel];
  const std::uint16_t value16 = c.latched ? c.latch : count(channel, now);
  std::uint8_t value;
  if (c.access == PitAccess::low_byte) {
    value = std::uint8_t(value16);
  } else if (c.access == PitAccess::high_byte) {
    value = std::uint8_t(value16 >> 8);
  } else {
    value = c.read_high ? std::uint8_t(value16 >> 8) : std::uint8_t(value16);
    c.read_high = !c.read_high;
  }
  // In low-then-high access the latch has to survive the low byte, so that both bytes belong to
  // one count; read_high is false again once the high byte has been read.
  if (c.latched && (c.access != PitAccess::low_then_high || !c.read_high)) c.latched = false;
  return value;
}

void Pit::load(int channel, std::uint32_t value, MachineTime now) {
  PitChannel& c = channels_[channel];
  c.divisor = value == 0 ? kPitLargestDivisor : value;
  c.loaded = true;
  c.start = now;
  if (channel == 0) next_tick_.set(now + MachineTime{c.divisor});
}

bool Pit::write_loads(int channel) const {
  const PitChannel& c = channels_[channel];
  return c.access != PitAccess::low_then_high || c.write_high;
}

void Pit::write(int channel, std::uint8_t value, MachineTime now) {
  PitChannel& c = channels_[channel];
  if (c.access == PitAccess::low_byte) {
    load(channel, value, now);
  } else if (c.access == PitAccess::high_byte) {
    load(channel, std::uint32_t(value) << 8, now);
  } else if (!c.write_high) {
    c.low = value;
    c.write_high = true;
  } else {
    c.write_high = false;
    // Writing 0x34 and then 0x12 loads 0x1234, a divisor of 4660.
    load(channel, std::uint32_t(value) << 8 | c.low, now);
  }
}

bool Pit::control_changes_mode(std::uint8_t value) {
  return (value >> kPitChannelShift) != kPitReadBack &&
         PitAccess((value >> kPitAccessShift) & 3) != PitAccess::latch;
}

void Pit::control(std::uint8_t value, MachineTime now) {
  const int channel = value >> kPitChannelShift;
  if (channel == kPitReadBack) return;  // not on the PC's 8253
  PitChannel& c = channels_[channel];
  const PitAccess access = PitAccess((value >> kPitAccessShift) & 3);
  if (access == PitAccess::latch) {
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

std::uint8_t Pit::read_port(std::uint16_t port, MachineTime now) {
  return is_counter(port) ? read(port - kPitCounter0, now) : kOpenBus;
}

void Pit::write_port(std::uint16_t port, std::uint8_t value, MachineTime now) {
  if (port == kPitControl) {
    if (control_changes_mode(value)) board_.render_audio();
    control(value, now);
    return;
  }
  const int channel = port - kPitCounter0;
  // Asked before write, which flips write_high and would change the answer.
  const bool loads = write_loads(channel);
  if (loads) board_.render_audio();
  write(channel, value, now);
  if (loads && channel == 0) board_.trace(TraceEvent::Kind::pit0, channels_[0].divisor);
}

bool Pit::reads_words_at_one_port(std::uint16_t port) const {
  return is_counter(port);
}

void Pit::run_event() {
  const MachineTime t = next_tick_.get();
  // Counted from the tick's due time and not from the present, so delays in running the event do
  // not add up.
  next_tick_.set(t + MachineTime{channels_[0].divisor});
  pic_.raise(kTimerIrq, t);
}

}  // namespace pc
