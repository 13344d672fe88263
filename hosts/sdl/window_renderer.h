#pragma once
// How the window shows the picture: which of SDL's renderers draws it, and where in the window.
#include <SDL_rect.h>

struct SDL_Window;
struct SDL_Renderer;

namespace pc {

// A renderer for the window: the graphics card's when there is one. When OpenGL is drawn by the
// CPU (Mesa's software rasterisers on a virtual or GPU-less desktop) SDL's own software renderer
// blitting into the window's shared-memory image costs half as much: no GL pipeline and no
// rasteriser threads woken for each changed frame. Null, with SDL_GetError, when none can be made.
SDL_Renderer* create_window_renderer(SDL_Window* window);

// True when the renderer draws through OpenGL in software.
bool renders_gl_in_software(SDL_Renderer* renderer);

// Where a picture goes in a window of width x height: at 4:3 as the monitor showed it, as large as
// fits, or with integer_scale at the largest whole multiple of 320 x 240 that fits; centred.
SDL_Rect picture_box(int width, int height, bool integer_scale);

}  // namespace pc
