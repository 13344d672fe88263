#include "platform/ports.h"

#include "platform/machine_state.h"

namespace pc {

namespace {

// Ports to devices. The machine's share of an access (its cost, and running what falls due) is
// in inportb and outportb; what crosses devices (audio rendered up to a change of the sound,
// the trace) is here.

std::uint8_t port_read(MachineState& s, std::uint16_t port) {
  switch (port) {
    case 0x20:
      return s.pic.requests();
    case 0x21:
      return 0;
    case 0x40:
    case 0x41:
    case 0x42:
      return s.pit.read(port - 0x40, s.now);
    case 0x60:
      return s.keyboard.data();
    case 0x61:
      return s.speaker.read_port(s.now);
    case 0x388:
      return s.options.fm_card ? s.fm.read_status(s.now) : 0xFF;
    case 0x3DA:
      if (s.vga.polling_status(s.now)) wait_until(s, Vga::next_retrace_change(s.now));
      return s.vga.read_status(s.now);
    default:
      return port >= 0x3C0 && port <= 0x3DF ? s.vga.read_port(port) : 0xFF;
  }
}

void port_write(MachineState& s, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x20:
      if (value == 0x20) s.pic.end_of_interrupt(s.scheduler, s.now);
      break;
    case 0x40:
    case 0x41:
    case 0x42: {
      const int channel = port - 0x40;
      const bool loads = s.pit.write_loads(channel);
      if (loads) render_audio(s);
      s.pit.write(s.scheduler, channel, value, s.now);
      if (loads && channel == 0) emit(s, TraceEvent::Kind::pit0, s.pit.channel(0).divisor);
      break;
    }
    case 0x43:
      if (Pit::control_changes_mode(value)) render_audio(s);
      s.pit.control(value, s.now);
      break;
    case 0x61:
      if (s.speaker.gate_changes(value)) render_audio(s);
      s.speaker.write_port(value);
      break;
    case 0x388:
      s.fm.select(value);
      break;
    case 0x389:
      if (s.options.fm_card) {
        render_audio(s);
        // Without audio nothing is synthesised, so the synthesizer need not follow the registers.
        s.fm.write(s.now, value, s.audio);
      }
      // Without a card the write still goes out on the bus.
      emit(s, TraceEvent::Kind::fm, s.fm.address(), value);
      break;
    default:
      if (port >= 0x3C0 && port <= 0x3DF) s.vga.write_port(port, value);
      break;
  }
}

}  // namespace

std::uint8_t inportb(std::uint16_t port) {
  MachineState& s = state();
  port_cost(s);
  // The FM status first: a register write polls it 41 times.
  const std::uint8_t value =
      port == 0x388 && s.options.fm_card ? s.fm.read_status(s.now) : port_read(s, port);
  run_if_due(s);
  return value;
}

std::uint8_t inportb_repeat(std::uint16_t port, unsigned count) {
  MachineState& s = state();
  std::uint8_t value = 0xFF;
  if (port != 0x388 || !s.options.fm_card) {
    for (; count > 0; --count) value = inportb(port);
    return value;
  }
  for (; count > 0; --count) {
    // While no timer expires and no event is due the status stays as it is: only time passes.
    const std::uint64_t owed = s.port_fraction + std::uint64_t{count} * kPortCostFraction;
    const MachineTime end{s.now.clocks + count + owed / kClockMillionths};
    if (end < s.scheduler.horizon() && s.fm.status_stays_until(end)) {
      s.now = end;
      s.port_fraction = std::uint32_t(owed % kClockMillionths);
      return s.fm.status();
    }
    port_cost(s);
    value = s.fm.read_status(s.now);
    run_if_due(s);
  }
  return value;
}

void outportb(std::uint16_t port, std::uint8_t value) {
  MachineState& s = state();
  port_cost(s);
  // The FM address first: every register write begins with it.
  if (port == 0x388) {
    s.fm.select(value);
  } else {
    port_write(s, port, value);
  }
  run_if_due(s);
}

std::uint16_t inport(std::uint16_t port) {
  const std::uint8_t low = inportb(port);
  // The PIT's counters are 8-bit ports read twice through their flip-flop.
  const std::uint8_t high = inportb(port >= 0x40 && port <= 0x42 ? port : std::uint16_t(port + 1));
  return std::uint16_t(high << 8 | low);
}

void outport(std::uint16_t port, std::uint16_t value) {
  outportb(port, std::uint8_t(value));
  outportb(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

}  // namespace pc
