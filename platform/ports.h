#pragma once
#include "platform/requires_cxx20.h"
// I/O ports of the emulated PC. Every access costs about one microsecond of machine time, as on
// an ISA bus, and pending interrupts may be delivered at it.
// 16-bit outputs write the low byte to `port` and the high byte to `port + 1`
// (the VGA index/data pairs take an index and its value in one output).
#include <cstdint>

namespace pc {

// One byte from or to a port. The ports the machine has: 0x20 (end of interrupt with 0x20),
// 0x40 to 0x43 (PIT), 0x60 (keyboard data), 0x61 (speaker gate and data), 0x388 and 0x389 (FM
// chip), 0x3C4/0x3C5 (sequencer), 0x3C7 to 0x3C9 (DAC), 0x3CE/0x3CF (graphics controller),
// 0x3D4/0x3D5 (CRT controller), 0x3DA (input status: bit 3 in the vertical retrace). Reads of
// any other port give 0xFF; writes to one go nowhere.
std::uint8_t inportb(std::uint16_t port);
// count reads of port in a row, each exactly as one inportb (its time, and the interrupts due
// after it delivered there); returns the value of the last one, 0xFF when count is 0.
std::uint8_t inportb_repeat(std::uint16_t port, unsigned count);
void outportb(std::uint16_t port, std::uint8_t value);
// 16 bits: the low byte at port, the high byte at port + 1.
std::uint16_t inport(std::uint16_t port);
void outport(std::uint16_t port, std::uint16_t value);

}  // namespace pc
