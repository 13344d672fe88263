#pragma once
#include "platform/requires_cxx20.h"
// The standard library's tone and busy-wait routines, over PIT channel 2 and port 0x61.
namespace pc {

// A frequency above 18 Hz: divisor 1193181 / hz on channel 2, speaker gate and data on.
// 18 Hz or less changes nothing.
void sound(unsigned hz);
void nosound();
// Busy-waits that many milliseconds of machine time; interrupts are delivered meanwhile.
void delay(unsigned milliseconds);

}  // namespace pc
