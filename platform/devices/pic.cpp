/*
 * Decides which of the two interrupt requests is delivered next. raise records a request and posts
 * its time to the scheduler, acknowledge moves it into service, and the end-of-interrupt written
 * to the command port frees the line and tells its watcher.
 */
#include "platform/devices/pic.h"

#include "platform/interrupts.h"

namespace pc {

Pic::Pic(Board& board) : board_(board) {
  board.take_ports(*this, kPicCommandPort, kPicMaskPort);
}

void Pic::raise(int irq, MachineTime t) {
  const std::uint8_t bit = std::uint8_t(1u << irq);
  if (irr_ & bit) return;
  irr_ |= bit;
  raised_[irq] = t;
  board_.scheduler.post(t);
}

int Pic::acknowledge() {
  // A line in service is not ready, so its next request waits for the end-of-interrupt.
  const unsigned ready = irr_ & ~isr_ & 3;
  if (ready == 0) return -1;
  int irq = (ready & 1) ? kTimerIrq : kKeyboardIrq;
  if (ready == 3 && raised_[kKeyboardIrq] < raised_[kTimerIrq]) irq = kKeyboardIrq;
  irr_ &= ~(1u << irq);
  isr_ |= 1u << irq;
  if (in_service_count_ < 2) in_service_order_[in_service_count_++] = std::uint8_t(irq);
  return irq;
}

void Pic::end_of_interrupt() {
  while (in_service_count_ > 0) {
    const int irq = in_service_order_[--in_service_count_];
    const std::uint8_t bit = std::uint8_t(1u << irq);
    if (isr_ & bit) {
      isr_ &= ~bit;
      // A request waiting behind it may go now.
      if ((irr_ & ~isr_) != 0) board_.scheduler.post(board_.now);
      // Called after the isr_ bit is cleared, because the keyboard controller's irq_ended asks
      // busy() again.
      if (watchers_[irq] != nullptr) watchers_[irq]->irq_ended();
      return;
    }
  }
}

std::uint8_t Pic::read_port(std::uint16_t port, MachineTime) {
  return port == kPicCommandPort ? irr_ : 0;
}

void Pic::write_port(std::uint16_t port, std::uint8_t value, MachineTime) {
  if (port == kPicCommandPort && value == kEndOfInterrupt) end_of_interrupt();
}

}  // namespace pc
