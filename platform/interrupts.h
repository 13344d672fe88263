#pragma once
// Interrupt vectors and the interrupt flag.
// Handlers are plain functions. IRQ 0 arrives on vector 8, IRQ 1 on vector 9; the BIOS handler of
// vector 8 advances the tick count, calls vector 0x1C and sends end-of-interrupt; the BIOS handler
// of vector 9 reads port 0x60 and stores keys in the BIOS buffer. A handler that replaces one of
// them either calls the previous handler or writes 0x20 to port 0x20 itself.
// An IRQ is in service from its delivery until end-of-interrupt; pending IRQs are delivered at
// platform calls while the interrupt flag is set, in machine-time order.
#include <cstdint>

namespace pc {

using InterruptHandler = void (*)();

InterruptHandler getvect(std::uint8_t vector);
void setvect(std::uint8_t vector, InterruptHandler handler);

void disable();  // clears the interrupt flag
void enable();   // sets it; due interrupts are delivered at once
bool interrupts_enabled();

// Saves the flag and disables; restore puts the saved flag back (enabling delivers what is due).
using InterruptState = bool;
InterruptState save_and_disable();
void restore(InterruptState saved);

}  // namespace pc
