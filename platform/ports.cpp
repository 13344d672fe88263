/*
 * Emulates the PC's I/O ports: each access charges bus time, reaches the device state in
 * MachineState, then lets whatever fell due run. inportb and outportb are the ways in for single
 * bytes, and the word forms are built from them; port_read and port_write pick the device by port
 * number. Device state is mostly computed from the clock when it is touched instead of being
 * stepped, so a counter or status is right only for the current s.now. Code that changes what is
 * heard renders audio first, so the sound already due still uses the old settings.
 */
#include "platform/ports.h"

#include <algorithm>

#include "platform/machine_state.h"

namespace pc {

namespace {

// Positions in a frame are measured in seventieths of a clock, because a frame at 70 Hz is 1193182
// / 70 = 17045.46 clocks and whole clocks would drift.
constexpr std::uint64_t kFrameUnits = kPitHz;  // one frame in clocks x 70
// The last twentieth of the frame is retrace: units 1133523 to 1193181.
constexpr std::uint64_t kRetraceStart = kFrameUnits - kFrameUnits / 20;

bool in_retrace(MachineTime t) {
  return (t.clocks * 70) % kFrameUnits >= kRetraceStart;
}

// The first clock at which the retrace bit differs from its value at t.
MachineTime next_retrace_change(MachineTime t) {
  const std::uint64_t units = t.clocks * 70;
  const std::uint64_t frame = units / kFrameUnits;
  const std::uint64_t edge =
      in_retrace(t) ? (frame + 1) * kFrameUnits : frame * kFrameUnits + kRetraceStart;
  // Rounds up, so that the clock returned is already past the edge. From t = 0 the edge is
  // 1133523, giving clock 16194 (1133580 units); 16193 would still be 1133510, before it.
  return MachineTime{(edge + 69) / 70};
}

std::uint8_t status_at(MachineTime t) {
  return in_retrace(t) ? 0x09 : 0x00;
}

std::uint8_t input_status(MachineState& s) {
  // Reads in quick succession that keep finding the same value are a polling loop: jump to the
  // next change instead of spinning through it a microsecond at a time.
  constexpr MachineTime kPollGap = MachineTime::from_us(100);
  std::uint8_t value = status_at(s.now);
  const bool polling = value == s.last_status && s.now - s.last_status_time < kPollGap;
  s.status_repeats = polling ? s.status_repeats + 1 : 0;
  // The first read of a value counts as 0 repeats, so the fourth equal read in a row, each under
  // 100 us after the one before, makes the jump.
  if (s.status_repeats >= 3) {
    wait_until(s, next_retrace_change(s.now));
    // Time has moved, so the status is worked out again; the loop then sees the change it was
    // polling for.
    value = status_at(s.now);
    s.status_repeats = 0;
  }
  s.last_status = value;
  s.last_status_time = s.now;
  return value;
}

// Counts down from the divisor to 1 and starts over: divisor 1000 with 2300 clocks elapsed gives
// 700. A divisor of 65536 reads as 0 at the reload, being cut to 16 bits. The min treats a start
// later than now as no time elapsed.
std::uint16_t pit_count(const MachineState& s, int channel) {
  const PitChannel& c = s.pit[channel];
  const std::uint64_t elapsed = s.now.clocks - std::min(s.now.clocks, c.start.clocks);
  return std::uint16_t(c.divisor - elapsed % c.divisor);
}

std::uint8_t pit_read(MachineState& s, int channel) {
  PitChannel& c = s.pit[channel];
  // Without a latch each byte comes from a fresh count, so the two halves of a word belong to
  // different moments; a latch holds both to one.
  const std::uint16_t count = c.latched ? c.latch : pit_count(s, channel);
  std::uint8_t value;
  if (c.access == 1) {
    value = std::uint8_t(count);
  } else if (c.access == 2) {
    value = std::uint8_t(count >> 8);
  } else {
    value = c.read_high ? std::uint8_t(count >> 8) : std::uint8_t(count);
    c.read_high = !c.read_high;
  }
  // read_high has already flipped here: in two-byte access it is false again only after the high
  // byte, so the latch lasts for both.
  if (c.latched && (c.access != 3 || !c.read_high)) c.latched = false;
  return value;
}

void pit_loaded(MachineState& s, int channel, std::uint32_t count) {
  PitChannel& c = s.pit[channel];
  render_audio(s);
  // A count of 0 stands for 65536, the longest period, and also keeps the modulo in pit_count from
  // dividing by zero.
  c.divisor = count == 0 ? 65536 : count;
  c.loaded = true;
  c.start = s.now;
  // Only channel 0 raises ticks. The new period starts at once, dropping what was left of the old
  // one.
  if (channel == 0) {
    s.next_tick = s.now + MachineTime{c.divisor};
    due_changed(s);
    emit(s, TraceEvent::Kind::pit0, c.divisor);
  }
}

void pit_write(MachineState& s, int channel, std::uint8_t value) {
  PitChannel& c = s.pit[channel];
  if (c.access == 1) {
    pit_loaded(s, channel, value);
  } else if (c.access == 2) {
    pit_loaded(s, channel, std::uint32_t(value) << 8);
  } else if (!c.write_high) {
    // The low byte only waits here; the old divisor stays in force until the high byte comes. 0x34
    // then 0x12 loads 0x1234.
    c.low = value;
    c.write_high = true;
  } else {
    c.write_high = false;
    pit_loaded(s, channel, std::uint32_t(value) << 8 | c.low);
  }
}

// Bits 6 and 7 select the channel, bits 4 and 5 the access: 0xB6 sets channel 2 to low byte then
// high byte, 0x80 latches channel 2. Access 0 changes no setting, it only freezes the count for
// reading, low byte first.
void pit_control(MachineState& s, std::uint8_t value) {
  const int channel = value >> 6;
  if (channel == 3) return;  // read-back: not on the PC's 8253
  PitChannel& c = s.pit[channel];
  const std::uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    c.latch = pit_count(s, channel);
    c.latched = true;
    c.read_high = false;
    return;
  }
  render_audio(s);
  c.access = access;
  c.write_high = false;
  c.read_high = false;
  c.latched = false;
  // A new mode stops the counter until its count arrives (silence on channel 2).
  if (channel == 2) c.loaded = false;
}

void fm_timers_changed(MachineState& s) {
  // With no timer running this stays at the largest time, which the checks against timer_due do
  // not reach.
  s.timer_due = MachineTime{~std::uint64_t{0}};
  for (int t = 0; t < 2; ++t) {
    if (s.timer_running[t]) s.timer_due = std::min(s.timer_due, s.timer_next[t]);
  }
}

[[gnu::noinline]] void fm_timers_expire(MachineState& s) {
  static constexpr std::uint64_t kTickUs[2] = {80, 320};
  for (int t = 0; t < 2; ++t) {
    if (!s.timer_running[t] || s.now < s.timer_next[t]) continue;
    const MachineTime period = MachineTime::from_us((256 - s.fm_regs[2 + t]) * kTickUs[t]);
    const bool masked = s.fm_regs[4] & (t == 0 ? 0x40 : 0x20);
    // A masked timer goes on counting but leaves no flag in the status.
    if (!masked) s.fm_status |= 0x80 | (t == 0 ? 0x40 : 0x20);
    // Skips all the periods gone by in one step. With a period of 95 clocks (80 us), an expiry at
    // 1000 and now at 1200, 200 / 95 + 1 = 3 periods put the next one at 1285, which is after now.
    const std::uint64_t overdue = (s.now - s.timer_next[t]).clocks / period.clocks + 1;
    s.timer_next[t] += MachineTime{overdue * period.clocks};
  }
  fm_timers_changed(s);
}

// Timers are counted only when read or written, and only past the earliest expiry.
inline void fm_update_timers(MachineState& s) {
  if (s.now >= s.timer_due) [[unlikely]]
    fm_timers_expire(s);
}

inline std::uint8_t fm_status_read(MachineState& s) {
  if (!s.options.fm_card) return 0xFF;
  fm_update_timers(s);
  return s.fm_status;
}

void fm_write_register(MachineState& s, std::uint8_t reg, std::uint8_t value) {
  render_audio(s);
  // Expiries up to now must be settled under the old presets and masks before a register changes.
  fm_update_timers(s);
  if (reg == 4 && (value & 0x80)) {
    s.fm_status = 0;  // the IRQ reset leaves the rest of register 4 alone
  } else {
    s.fm_regs[reg] = value;
    if (reg == 4) {
      static constexpr std::uint64_t kTickUs[2] = {80, 320};
      for (int t = 0; t < 2; ++t) {
        const bool start = value & (1 << t);
        // Setting the start bit of a running timer again does not restart it; a new preset in
        // register 2 or 3 takes effect at the next expiry or start.
        if (start && !s.timer_running[t]) {
          s.timer_next[t] = s.now + MachineTime::from_us((256 - s.fm_regs[2 + t]) * kTickUs[t]);
        }
        s.timer_running[t] = start;
      }
      fm_timers_changed(s);
    }
  }
  // Without audio nothing is synthesised, so the synthesizer need not follow the registers.
  if (s.audio) s.synth.write(reg, value);
  emit(s, TraceEvent::Kind::fm, reg, value);
}

std::uint8_t vga_dac_read(MachineState& s) {
  // Three reads give one colour's components, then the index moves on, so a whole palette can be
  // read after setting the index once. Writing the index port sets the part back to 0.
  const std::uint8_t value = s.dac[s.dac_read * 3 + s.dac_read_part];
  if (++s.dac_read_part == 3) {
    s.dac_read_part = 0;
    ++s.dac_read;
  }
  return value;
}

void vga_dac_write(MachineState& s, std::uint8_t value) {
  s.dac[s.dac_write * 3 + s.dac_write_part] = value & 0x3F;
  if (++s.dac_write_part == 3) {
    s.dac_write_part = 0;
    ++s.dac_write;
  }
}

}  // namespace

std::uint8_t port_read(MachineState& s, std::uint16_t port) {
  switch (port) {
    case 0x20:
      return s.irr;
    case 0x21:
      return 0;
    case 0x40:
    case 0x41:
    case 0x42:
      return pit_read(s, port - 0x40);
    case 0x60:
      return s.port60;
    case 0x61:
      // Bit 4 flips every 18 clocks, about 15 us, like the PC's memory refresh signal, which
      // programs poll to measure short delays.
      return std::uint8_t((s.port61 & 0x0F) | ((s.now.clocks / 18) & 1 ? 0x10 : 0));
    case 0x388:
      return fm_status_read(s);
    case 0x3C4:
      return s.seq_index;
    case 0x3C5:
      // The mask folds a large index back into the registers, here 9 to 1; the index port itself
      // still reads back 9.
      return s.seq[s.seq_index & 7];
    case 0x3C7:
      return s.dac_read;
    case 0x3C8:
      return s.dac_write;
    case 0x3C9:
      return vga_dac_read(s);
    case 0x3CE:
      return s.gc_index;
    case 0x3CF:
      return s.gc[s.gc_index & 15];
    case 0x3D4:
      return s.crtc_index;
    case 0x3D5:
      return s.crtc[s.crtc_index & 31];
    case 0x3DA:
      return input_status(s);
    default:
      return 0xFF;
  }
}

void port_write(MachineState& s, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x20:
      if (value == 0x20) end_of_interrupt(s);
      break;
    case 0x40:
    case 0x41:
    case 0x42:
      pit_write(s, port - 0x40, value);
      break;
    case 0x43:
      pit_control(s, value);
      break;
    case 0x61:
      // Only bits 0 and 1 affect the sound, so other changes need no rendering.
      if ((value ^ s.port61) & 3) render_audio(s);
      s.port61 = value;
      break;
    case 0x388:
      s.fm_address = value;
      break;
    case 0x389:
      if (s.options.fm_card) {
        fm_write_register(s, s.fm_address, value);
      } else {
        emit(s, TraceEvent::Kind::fm, s.fm_address, value);  // the write still goes out on the bus
      }
      break;
    case 0x3C4:
      s.seq_index = value;
      break;
    case 0x3C5:
      s.seq[s.seq_index & 7] = value;
      break;
    case 0x3C7:
      s.dac_read = value;
      s.dac_read_part = 0;
      break;
    case 0x3C8:
      s.dac_write = value;
      s.dac_write_part = 0;
      break;
    case 0x3C9:
      vga_dac_write(s, value);
      break;
    case 0x3CE:
      s.gc_index = value;
      break;
    case 0x3CF:
      s.gc[s.gc_index & 15] = value;
      break;
    case 0x3D4:
      s.crtc_index = value;
      break;
    case 0x3D5:
      s.crtc[s.crtc_index & 31] = value;
      break;
    default:
      break;
  }
}

std::uint8_t inportb(std::uint16_t port) {
  MachineState& s = state();
  // The cost comes first, so the device answers for the moment the access ends; handlers run after
  // the value is taken and cannot alter it.
  port_cost(s);
  // The FM status first: a register write polls it 41 times.
  const std::uint8_t value = port == 0x388 ? fm_status_read(s) : port_read(s, port);
  run_if_due(s);
  return value;
}

std::uint8_t inportb_repeat(std::uint16_t port, unsigned count) {
  MachineState& s = state();
  std::uint8_t value = 0xFF;
  if (port != 0x388 || !s.options.fm_card) {
    // Reads here can have effects of their own, such as the PIT's byte order or the retrace
    // polling count, so each is done singly.
    for (; count > 0; --count) value = inportb(port);
    return value;
  }
  for (; count > 0; --count) {
    // While no timer expires and no event is due the status stays as it is: only time passes.
    const std::uint64_t owed = s.port_fraction + std::uint64_t{count} * kPortCostFraction;
    // Gives the same time as count calls of port_cost. With 900000 millionths owed, 41 reads owe
    // 8820462 in all: 41 + 8 = 49 clocks pass and 820462 remain.
    const MachineTime end{s.now.clocks + count + owed / 1000000};
    // Both comparisons are strict, since an event or expiry exactly at end already counts as due.
    // When the rest does not fit, one read is made in full and the remainder is tried again.
    if (end < s.due_horizon && end < s.timer_due) {
      s.now = end;
      s.port_fraction = std::uint32_t(owed % 1000000);
      return s.fm_status;
    }
    port_cost(s);
    value = fm_status_read(s);
    run_if_due(s);
  }
  return value;
}

void outportb(std::uint16_t port, std::uint8_t value) {
  MachineState& s = state();
  port_cost(s);
  // The FM address first: every register write begins with it.
  if (port == 0x388) {
    s.fm_address = value;
  } else {
    port_write(s, port, value);
  }
  // Runs after the write, so a handler started here finds the device already changed.
  run_if_due(s);
}

std::uint16_t inport(std::uint16_t port) {
  // The halves are separate accesses, so an interrupt can be delivered between them.
  const std::uint8_t low = inportb(port);
  // The PIT's counters are 8-bit ports read twice through their flip-flop.
  const std::uint8_t high = inportb(port >= 0x40 && port <= 0x42 ? port : std::uint16_t(port + 1));
  return std::uint16_t(high << 8 | low);
}

void outport(std::uint16_t port, std::uint16_t value) {
  // The low byte must go first: 0x0F02 to port 0x3C4 selects sequencer register 2, then writes
  // 0x0F to it through 0x3C5.
  outportb(port, std::uint8_t(value));
  outportb(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

}  // namespace pc
