#pragma once
#include "platform/requires_cxx20.h"
// The PC speaker, and the standard library's tone and busy-wait routines over PIT channel 2 and
// port 0x61.
#include <cstdint>

namespace pc {

// Port 0x61, the system control port: bit 0 gates PIT channel 2, bit 1 lets its wave reach the
// speaker; bit 4 toggles with the memory refresh of PIT channel 1 (about every 15 us).
inline constexpr std::uint16_t kSpeakerPort = 0x61;
inline constexpr std::uint8_t kSpeakerGate = 0x01, kSpeakerData = 0x02;
inline constexpr std::uint8_t kSpeakerOn = kSpeakerGate | kSpeakerData;
inline constexpr std::uint8_t kRefreshToggle = 0x10;

// A frequency above kLowestTone Hz: divisor kToneClock / hz on channel 2, speaker gate and data
// on. kLowestTone Hz or less changes nothing.
void sound(unsigned hz);
void nosound();
// Busy-waits that many milliseconds of machine time; interrupts are delivered meanwhile.
void delay(unsigned milliseconds);

// The C library's own clock constant, one below the PIT's (its divisors are what it wrote), and
// the lowest frequency it refuses.
inline constexpr unsigned kToneClock = 1193181;
inline constexpr unsigned kLowestTone = 18;

}  // namespace pc
