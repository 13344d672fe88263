#pragma once
#include "platform/requires_cxx20.h"
// The FM card as a program programs it: a register number to the address port, then
// its value to the data port. The chip needs time after each: the status read 6 times after the
// address and 35 times after the value, about 41 us on the ISA bus. Without a card the address
// port reads 0xFF.
#include <cstdint>

namespace pc {

// The ports: writes of the address port select a register, reads give the status.
inline constexpr std::uint16_t kFmAddressPort = 0x388;
inline constexpr std::uint16_t kFmDataPort = 0x389;
inline constexpr unsigned kFmReadsAfterAddress = 6, kFmReadsAfterData = 35;

// The status: a timer's bit is set when it expired unmasked, with kFmStatusIrq beside it.
inline constexpr std::uint8_t kFmStatusIrq = 0x80;
inline constexpr std::uint8_t kFmStatusTimer1 = 0x40, kFmStatusTimer2 = 0x20;

}  // namespace pc
