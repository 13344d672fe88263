#pragma once
// The 8259 interrupt controller: IRQ 0 (timer) and IRQ 1 (keyboard), requested and in service.
#include <cstdint>

#include "platform/devices/scheduler.h"

namespace pc {

class Pic {
 public:
  // A request at t; one already pending is kept as it is (the 8259 holds one per line).
  void raise(Scheduler& scheduler, int irq, MachineTime t);
  // The request to deliver next, now in service; -1 when none is ready. Of two ready requests
  // the one raised first goes first.
  int acknowledge();
  // Non-specific end-of-interrupt: ends the IRQ delivered last among those in service.
  void end_of_interrupt(Scheduler& scheduler, MachineTime now);
  // A request of this line is pending or in service.
  bool busy(int irq) const { return ((irr_ | isr_) >> irq) & 1; }
  std::uint8_t requests() const { return irr_; }  // port 0x20 reads the request register

 private:
  std::uint8_t irr_ = 0;
  std::uint8_t isr_ = 0;
  MachineTime raised_[2];
  std::uint8_t in_service_order_[2] = {};  // IRQs in service, in the order delivered
  int in_service_count_ = 0;
};

}  // namespace pc
