#pragma once
#include "platform/requires_cxx20.h"
// I/O ports of the emulated PC. Every access costs about one microsecond of machine time, as on
// an ISA bus, and pending interrupts may be delivered at it.
// 16-bit outputs write the low byte to `port` and the high byte to `port + 1`
// (the VGA index/data pairs take an index and its value in one output).
#include <cstdint>

namespace pc {

// One byte from or to a port. The ports the machine has, each named in the header of its
// device: 0x20 and 0x21 (the interrupt controller, platform/interrupts.h), 0x40 to 0x43 (the
// PIT, platform/timer.h), 0x60 (keyboard data, platform/keyboard.h), 0x61 (speaker gate and
// data, platform/speaker.h), 0x388 and 0x389 (the FM card, platform/fm.h), 0x3C0 to 0x3DF (the
// VGA: sequencer, DAC, graphics and CRT controllers, input status, platform/vga.h). Reads of any
// other port give 0xFF; writes to one go nowhere.
std::uint8_t inportb(std::uint16_t port);
// count reads of port in a row, each exactly as one inportb (its time, and the interrupts due
// after it delivered there); returns the value of the last one, 0xFF when count is 0.
std::uint8_t inportb_repeat(std::uint16_t port, unsigned count);
void outportb(std::uint16_t port, std::uint8_t value);
// 16 bits: the low byte at port, the high byte at port + 1.
std::uint16_t inport(std::uint16_t port);
void outport(std::uint16_t port, std::uint16_t value);

}  // namespace pc
