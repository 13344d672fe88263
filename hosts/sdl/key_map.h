#pragma once
// SDL's physical key positions as the PC keyboard's set-1 keys.
#include <SDL_scancode.h>

#include "platform/keyboard.h"

namespace pc {

// The PC key at SDL's position `code` (the grey keys extended, the keypad's keys plain: the
// BIOS's Num Lock decides whether they give digits); false for a key the PC keyboard does not
// have.
bool key_for_scancode(SDL_Scancode code, Key& key);

}  // namespace pc
