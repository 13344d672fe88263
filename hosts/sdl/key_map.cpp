#include "hosts/sdl/key_map.h"

#include "hosts/shared/scan_codes.h"

namespace pc {

// SDL's scancodes are the USB HID usage ids of the positions.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 &&
              SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_LCTRL == 0xE0 &&
              SDL_SCANCODE_RGUI == 0xE7);

bool key_for_scancode(SDL_Scancode code, Key& key) {
  const int usage = code;
  return usage >= 0 && usage <= 0xFFFF && key_for_usb_usage(std::uint16_t(usage), key);
}

}  // namespace pc
