/*
 * Moves a request from irr_ to isr_ on acknowledge and out of isr_ at the end of interrupt, with a
 * small stack remembering which was delivered last.
 */
#include "platform/devices/pic.h"

namespace pc {

void Pic::raise(Scheduler& scheduler, int irq, MachineTime t) {
  const std::uint8_t bit = std::uint8_t(1u << irq);
  if (irr_ & bit) return;
  irr_ |= bit;
  raised_[irq] = t;
  scheduler.post(t);
}

int Pic::acknowledge() {
  // A line in service holds back its own next request but not the other line's, so the two can
  // nest.
  const unsigned ready = irr_ & ~isr_ & 3;
  if (ready == 0) return -1;
  int irq = (ready & 1) ? 0 : 1;
  if (ready == 3 && raised_[1] < raised_[0]) irq = 1;
  irr_ &= ~(1u << irq);
  isr_ |= 1u << irq;
  if (in_service_count_ < 2) in_service_order_[in_service_count_++] = std::uint8_t(irq);
  return irq;
}

void Pic::end_of_interrupt(Scheduler& scheduler, MachineTime now) {
  while (in_service_count_ > 0) {
    const std::uint8_t bit = std::uint8_t(1u << in_service_order_[--in_service_count_]);
    if (isr_ & bit) {
      isr_ &= ~bit;
      scheduler.post(now);  // a request waiting behind it may go now
      return;
    }
  }
}

}  // namespace pc
