#pragma once
// The FM card on the bus, ports 0x388 and 0x389 (platform/fm.h): the chip (fm_chip.h) when the
// machine has a card; without one the address port reads 0xFF and the writes go nowhere.
#include <cstddef>
#include <cstdint>

#include "platform/devices/fm_chip.h"
#include "platform/fm.h"
#include "platform/machine/board.h"

namespace pc {

class FmCard final : public Device {
 public:
  FmCard(Board& board, bool installed);

  // The status at the address port, which also selects a register; the selected register's value
  // at the data port. Every data write is traced, with a card or without. (Here, so that the bus
  // calls them without a call more: a register write is four port accesses.)
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override {
    return port == kFmAddressPort && installed_ ? chip_.read_status(now) : kOpenBus;
  }
  void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) override {
    if (port == kFmAddressPort) {
      chip_.select(value);
    } else {
      write_register(value, now);
    }
    // A register write is followed by reads of the status: the bus can answer them itself.
    const MachineTime horizon = board_.scheduler.horizon();
    std::uint8_t status;
    if (reads_steady_until(kFmAddressPort, horizon, status)) {
      board_.offer_steady(kFmAddressPort, status, horizon);
    }
  }
  // The status stays as it is until a timer expires.
  bool reads_steady_until(std::uint16_t port, MachineTime end, std::uint8_t& value) override {
    if (port != kFmAddressPort || (installed_ && !chip_.status_stays_until(end))) return false;
    value = installed_ ? chip_.status() : kOpenBus;
    return true;
  }
  // The synthesizer's samples, when there is a card.
  void play(Mix& mix) override;

 private:
  void write_register(std::uint8_t value, MachineTime now) {
    if (installed_) {
      board_.render_audio();
      // Without sound nothing is synthesised, so the synthesizer need not follow the registers.
      chip_.write(now, value, board_.audio());
    }
    // Without a card the write still goes out on the bus.
    board_.trace(TraceEvent::Kind::fm, chip_.address(), value);
  }

  Board& board_;
  bool installed_;
  FmChip chip_;
};

}  // namespace pc
