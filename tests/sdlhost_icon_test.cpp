// The window's icon reaches SDL with its colours in their places.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "hosts/sdl/window_icon.h"

namespace {

// Builds an SDL surface from raw RGBA bytes and reads each pixel back, then gives a real window an
// icon. The first test calls no SDL_Init; the second starts SDL on the dummy driver and stores the
// icon before applying it.
TEST(WindowIcon, SurfaceReadsTheBytesAsRedGreenBlueAlpha) {
  // Four pixels of distinct components, top row first.
  const std::uint8_t rgba[2 * 2 * 4] = {10, 20,  30,  40,  50,  60,  70,  80,
                                        90, 100, 110, 120, 130, 140, 150, 255};
  SDL_Surface* surface = pc::icon_surface(rgba, 2);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  for (int i = 0; i < 4; ++i) {
    // For i = 3 this is x = 1, y = 1, whose components must be bytes 12 to 15: 130, 140, 150, 255.
    const int x = i % 2, y = i / 2;
    std::uint32_t value;
    std::memcpy(&value,
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4,
                sizeof value);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    EXPECT_EQ(r, rgba[4 * i]) << i;
    EXPECT_EQ(g, rgba[4 * i + 1]) << i;
    EXPECT_EQ(b, rgba[4 * i + 2]) << i;
    EXPECT_EQ(a, rgba[4 * i + 3]) << i;
  }
  SDL_FreeSurface(surface);
}

TEST(WindowIcon, AWindowTakesTheIconSet) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("icon", 0, 0, 320, 240, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  static const std::uint8_t icon[4 * 4 * 4] = {};
  pc::set_window_icon(icon, 4);
  // SDL keeps its last error until cleared, so the empty string below speaks for apply_window_icon
  // alone.
  SDL_ClearError();
  pc::apply_window_icon(window);
  EXPECT_STREQ(SDL_GetError(), "");
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
