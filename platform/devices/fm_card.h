#pragma once
// The FM card on the bus, ports 0x388 and 0x389 (platform/fm.h): the chip (fm_chip.h) when the
// machine has a card; without one the address port reads 0xFF and the writes go nowhere.
#include <cstddef>
#include <cstdint>

#include "platform/devices/fm_chip.h"
#include "platform/machine/board.h"

namespace pc {

class FmCard final : public Device {
 public:
  FmCard(Board& board, bool installed);

  // The status at the address port, which also selects a register; the selected register's value
  // at the data port. Every data write is traced, with a card or without.
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) override;
  // The status stays as it is until a timer expires.
  bool reads_steady_until(std::uint16_t port, MachineTime end, std::uint8_t& value) override;
  // The synthesizer's samples, when there is a card.
  void play(Mix& mix) override;

 private:
  Board& board_;
  bool installed_;
  FmChip chip_;
};

}  // namespace pc
