#pragma once
// The BIOS's own, shared by its parts: the data area's 16-bit words, and its interrupt handlers.
#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

inline std::uint16_t bda_word(const MachineState& s, std::uint16_t offset) {
  return std::uint16_t(s.bda[offset & 0xFF] | s.bda[(offset + 1) & 0xFF] << 8);
}

inline void set_bda_word(MachineState& s, std::uint16_t offset, std::uint16_t value) {
  s.bda[offset & 0xFF] = std::uint8_t(value);
  s.bda[(offset + 1) & 0xFF] = std::uint8_t(value >> 8);
}

// Vector 9: reads the keyboard's byte and stores the key it makes in the buffer
// (bios_keyboard.cpp).
void bios_keyboard_handler();
// The keyboard's state at power-on: an empty buffer, Num Lock on.
void bios_keyboard_reset(MachineState& s);

}  // namespace pc
