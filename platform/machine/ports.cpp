#include "platform/ports.h"

#include "platform/machine/machine_state.h"

namespace pc {

// The CPU's IN and OUT: each access costs its time on the bus, the device at the port answers
// (the board's port map), and what fell due meanwhile runs.

std::uint8_t inportb(std::uint16_t port) {
  MachineState& s = state();
  s.board.port_cost();
  const std::uint8_t value = s.board.read_port(port);
  run_if_due(s);
  return value;
}

std::uint8_t inportb_repeat(std::uint16_t port, unsigned count) {
  MachineState& s = state();
  Board& board = s.board;
  Device* device = board.device_at(port);
  std::uint8_t value = kOpenBus;
  for (; count > 0; --count) {
    // While nothing is due and the device's value stays as it is, only time passes.
    const std::uint64_t owed = board.port_fraction + std::uint64_t{count} * kPortCostFraction;
    const MachineTime end{board.now.clocks + count + owed / kClockMillionths};
    std::uint8_t steady;
    if (device != nullptr && end < board.scheduler.horizon() &&
        device->reads_steady_until(port, end, steady)) {
      board.now = end;
      board.port_fraction = std::uint32_t(owed % kClockMillionths);
      return steady;
    }
    value = inportb(port);
  }
  return value;
}

void outportb(std::uint16_t port, std::uint8_t value) {
  MachineState& s = state();
  s.board.port_cost();
  s.board.write_port(port, value);
  run_if_due(s);
}

std::uint16_t inport(std::uint16_t port) {
  const std::uint8_t low = inportb(port);
  const Device* device = state().board.device_at(port);
  const bool one_port = device != nullptr && device->reads_words_at_one_port(port);
  const std::uint8_t high = inportb(one_port ? port : std::uint16_t(port + 1));
  return std::uint16_t(high << 8 | low);
}

void outport(std::uint16_t port, std::uint16_t value) {
  outportb(port, std::uint8_t(value));
  outportb(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

}  // namespace pc
