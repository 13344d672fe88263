#pragma once
#include "platform/requires_cxx20.h"
// Interrupt vectors and the interrupt flag.
// Handlers are plain functions. IRQ 0 arrives on vector 8, IRQ 1 on vector 9; the BIOS handler of
// vector 8 advances the tick count, calls vector 0x1C and sends end-of-interrupt; the BIOS handler
// of vector 9 reads port 0x60 and stores keys in the BIOS buffer. A handler that replaces one of
// them either calls the previous handler or writes 0x20 to port 0x20 itself.
// An IRQ is in service from its delivery until end-of-interrupt; pending IRQs are delivered at
// platform calls while the interrupt flag is set, in machine-time order.
#include <cstdint>

namespace pc {

// The vectors of the IRQs and of the BIOS's user tick.
inline constexpr std::uint8_t kTimerVector = 8;        // IRQ 0, the PIT's channel 0
inline constexpr std::uint8_t kKeyboardVector = 9;     // IRQ 1, a byte in the keyboard controller
inline constexpr std::uint8_t kUserTickVector = 0x1C;  // called by the BIOS's timer handler
inline constexpr int kTimerIrq = 0, kKeyboardIrq = 1;

// The interrupt controller's command port: kEndOfInterrupt written there ends the IRQ in service
// (a read gives the requests pending). The mask port reads 0: every IRQ is enabled.
inline constexpr std::uint16_t kPicCommandPort = 0x20;
inline constexpr std::uint16_t kPicMaskPort = 0x21;
inline constexpr std::uint8_t kEndOfInterrupt = 0x20;

// A handler: a plain function, called with the interrupt flag as it was (the BIOS's handlers
// and the library's disable it themselves). Null on a vector: the interrupt does nothing.
using InterruptHandler = void (*)();

// The handler of a vector (0 to 255), and a new one for it, as DOS's functions 0x35 and 0x25.
InterruptHandler getvect(std::uint8_t vector);
void setvect(std::uint8_t vector, InterruptHandler handler);

// The interrupt flag: while it is clear no IRQ is delivered (they wait, none is lost).
void disable();  // clears the interrupt flag
void enable();   // sets it; due interrupts are delivered at once
bool interrupts_enabled();

// Saves the flag and disables; restore puts the saved flag back (enabling delivers what is due).
using InterruptState = bool;
InterruptState save_and_disable();
void restore(InterruptState saved);

}  // namespace pc
