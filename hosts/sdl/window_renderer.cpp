#include "hosts/sdl/window_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/vga.h"

namespace pc {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

}  // namespace

bool renders_gl_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  // The renderer's context is the current one.
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, soft) != nullptr) return true;
  }
  return false;
}

SDL_Renderer* create_window_renderer(SDL_Window* window) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  // A renderer asked for by name stays the one asked for.
  if (renderer != nullptr && (asked == nullptr || asked[0] == '\0') &&
      renders_gl_in_software(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (renderer == nullptr) {
    // The window's image as the desktop's own (shared memory on X11), not a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return renderer;
}

SDL_Rect picture_box(int width, int height, bool integer_scale) {
  int w = width, h = width * 3 / 4;
  if (h > height) {
    h = height;
    w = height * 4 / 3;
  }
  if (integer_scale) {
    const int k = std::max(1, std::min(width / kScreenWidth, height / kDisplayHeight));
    w = kScreenWidth * k;
    h = kDisplayHeight * k;
  }
  return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace pc
