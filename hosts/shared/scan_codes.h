#pragma once
// The PC keyboard's set-1 keys at the physical key positions that desktops and browsers report:
// USB HID usage ids (SDL's scancodes are these) and the names of a browser's KeyboardEvent.code.
// One table for every real-time host, so that a key means the same in a window and in a page.
#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"

namespace pc {

// The PC key at USB HID keyboard usage `usage` (the grey keys extended, the keypad's keys plain:
// the BIOS's Num Lock decides whether they give digits); false for a key the PC keyboard does
// not have.
bool key_for_usb_usage(std::uint16_t usage, Key& key);

// The same for a browser's name of the position ("KeyA", "ArrowLeft", "Numpad7", "Enter").
bool key_for_dom_code(std::string_view code, Key& key);

}  // namespace pc
