#pragma once
#include "platform/requires_cxx20.h"
// The programmable interval timer (an 8253) as a program programs it. It counts the clock of
// pc::kPitHz (platform/machine_time.h) down from a divisor: channel 0 raises IRQ 0 at the end of
// each count (vector 8, platform/interrupts.h), channel 2 makes the speaker's tone
// (platform/speaker.h). The BIOS starts channel 0 at the largest divisor, 18.2 ticks a second.
#include <cstdint>

namespace pc {

// The ports: a counter of each channel, and the control word.
inline constexpr std::uint16_t kPitCounter0 = 0x40;
inline constexpr std::uint16_t kPitCounter2 = 0x42;
inline constexpr std::uint16_t kPitControl = 0x43;
inline constexpr int kPitChannels = 3;

// A divisor of 0 counts 65536: the slowest rate, the BIOS's.
inline constexpr std::uint32_t kPitLargestDivisor = 65536;

// The control word: channel in bits 6 and 7 (3 is the read-back command, which the PC's 8253
// does not have), access in bits 4 and 5, mode in bits 1 to 3.
inline constexpr unsigned kPitChannelShift = 6, kPitAccessShift = 4, kPitModeShift = 1;
inline constexpr std::uint8_t kPitReadBack = 3;
// The access: the count latched for reading, or how the counter's port takes a count.
enum class PitAccess : std::uint8_t { latch = 0, low_byte = 1, high_byte = 2, low_then_high = 3 };
// Mode 3: a square wave, the one the BIOS and the C library's tone routines use.
inline constexpr std::uint8_t kPitSquareWave = 3;
// The control word of a channel, its access and its mode (0x36: channel 0, low then high,
// square wave).
constexpr std::uint8_t pit_control_word(unsigned channel, PitAccess access, std::uint8_t mode) {
  return std::uint8_t(channel << kPitChannelShift | unsigned(access) << kPitAccessShift |
                      unsigned(mode) << kPitModeShift);
}

}  // namespace pc
