#pragma once
// I/O ports of the emulated PC. Every access costs about one microsecond of machine time, as on
// an ISA bus, and pending interrupts may be delivered at it.
// 16-bit outputs write the low byte to `port` and the high byte to `port + 1`
// (the VGA index/data pairs take an index and its value in one output).
#include <cstdint>

namespace pc {

std::uint8_t inportb(std::uint16_t port);
// count reads of port in a row, each exactly as one inportb (its time, and the interrupts due
// after it delivered there); returns the value of the last one, 0xFF when count is 0.
std::uint8_t inportb_repeat(std::uint16_t port, unsigned count);
void outportb(std::uint16_t port, std::uint8_t value);
std::uint16_t inport(std::uint16_t port);
void outport(std::uint16_t port, std::uint16_t value);

}  // namespace pc
