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

namespace {

// Where count reads of port in a row take time to: the end of the last one, and the millionths
// of a clock then owed.
struct ReadsEnd {
  MachineTime end;
  std::uint32_t fraction;
};
ReadsEnd reads_end(const Board& board, unsigned count) {
  const std::uint64_t owed = board.port_fraction + std::uint64_t{count} * kPortCostFraction;
  return ReadsEnd{MachineTime{board.now.clocks + count + owed / kClockMillionths},
                  std::uint32_t(owed % kClockMillionths)};
}

[[gnu::noinline]] std::uint8_t read_repeatedly(Board& board, std::uint16_t port, unsigned count) {
  Device& device = *board.device_at(port);
  std::uint8_t value = kOpenBus;
  for (; count > 0; --count) {
    // While nothing is due and the device says its value stays as it is, only time passes.
    const ReadsEnd last = reads_end(board, count);
    std::uint8_t steady;
    if (last.end < board.scheduler.horizon() && device.reads_steady_until(port, last.end, steady)) {
      board.now = last.end;
      board.port_fraction = last.fraction;
      return steady;
    }
    value = inportb(port);
  }
  return value;
}

}  // namespace

std::uint8_t inportb_repeat(std::uint16_t port, unsigned count) {
  Board& board = state().board;
  // The status polled after a register write: the bus knows it stays as it is.
  const ReadsEnd last = reads_end(board, count);
  std::uint8_t steady;
  if (count > 0 && last.end < board.scheduler.horizon() &&
      board.steady_until(port, last.end, steady)) {
    board.now = last.end;
    board.port_fraction = last.fraction;
    return steady;
  }
  return read_repeatedly(board, port, count);
}

void outportb(std::uint16_t port, std::uint8_t value) {
  MachineState& s = state();
  s.board.port_cost();
  s.board.write_port(port, value);
  run_if_due(s);
}

std::uint16_t inport(std::uint16_t port) {
  const std::uint8_t low = inportb(port);
  const bool one_port = state().board.device_at(port)->reads_words_at_one_port(port);
  const std::uint8_t high = inportb(one_port ? port : std::uint16_t(port + 1));
  return std::uint16_t(high << 8 | low);
}

void outport(std::uint16_t port, std::uint16_t value) {
  outportb(port, std::uint8_t(value));
  outportb(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

}  // namespace pc
