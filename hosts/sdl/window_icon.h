#pragma once
#include "platform/requires_cxx20.h"
// The picture the desktop shows for the program's window (title bar, task switcher).
#include <cstdint>

struct SDL_Surface;
struct SDL_Window;

namespace pc {

// Square, `size` x `size` RGBA bytes, top row first, kept by pointer for the program's life. Set
// before run_sdl; without one the desktop shows its default.
void set_window_icon(const std::uint8_t* rgba, int size);

// Gives the window the icon set, if any.
void apply_window_icon(SDL_Window* window);

// A surface over the bytes (not copied), in their byte order; the caller frees it.
SDL_Surface* icon_surface(const std::uint8_t* rgba, int size);

}  // namespace pc
