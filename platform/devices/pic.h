#pragma once
// The 8259 interrupt controller: IRQ 0 (timer) and IRQ 1 (keyboard), requested and in service;
// ports 0x20 and 0x21.
#include <cstdint>

#include "platform/machine/board.h"

namespace pc {

class Pic final : public Device {
 public:
  explicit Pic(Board& board);

  // A request at t; one already pending is kept as it is (the 8259 holds one per line).
  void raise(int irq, MachineTime t);
  // The request to deliver next, now in service; -1 when none is ready. Of two ready requests
  // the one raised first goes first.
  int acknowledge();
  // A request of this line is pending or in service.
  bool busy(int irq) const { return ((irr_ | isr_) >> irq) & 1; }
  // The device hears of each end-of-interrupt of the line (Device::irq_ended).
  void watch(int irq, Device& device) { watchers_[irq] = &device; }

  // The command port reads the request register and takes the end-of-interrupt; the mask port
  // reads 0 (every line enabled) and keeps nothing.
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) override;

 private:
  // Non-specific end-of-interrupt: ends the IRQ delivered last among those in service.
  void end_of_interrupt();

  Board& board_;
  std::uint8_t irr_ = 0;
  std::uint8_t isr_ = 0;
  MachineTime raised_[2];
  std::uint8_t in_service_order_[2] = {};  // IRQs in service, in the order delivered
  int in_service_count_ = 0;
  Device* watchers_[2] = {};
};

}  // namespace pc
