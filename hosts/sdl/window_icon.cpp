#include "hosts/sdl/window_icon.h"

#include <SDL.h>

namespace pc {

namespace {

const std::uint8_t* icon_pixels = nullptr;
int icon_size = 0;

}  // namespace

void set_window_icon(const std::uint8_t* rgba, int size) {
  icon_pixels = rgba;
  icon_size = size;
}

SDL_Surface* icon_surface(const std::uint8_t* rgba, int size) {
  // SDL's RGBA32 names the bytes in memory order on every machine.
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), size, size, 32,
                                            size * 4, SDL_PIXELFORMAT_RGBA32);
}

void apply_window_icon(SDL_Window* window) {
  if (icon_pixels == nullptr || window == nullptr) return;
  SDL_Surface* surface = icon_surface(icon_pixels, icon_size);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);  // the window keeps its own copy
  SDL_FreeSurface(surface);
}

}  // namespace pc
