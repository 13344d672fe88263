#pragma once
// The window's title, in UTF-8 wherever the desktop keeps it.
struct SDL_Window;

namespace pc {

// Gives the window its title. On X11 SDL types the old WM_NAME property as STRING (Latin-1)
// whatever it holds, so that a window manager reading it shows UTF-8 bytes as Latin-1: there
// WM_NAME is set again, typed UTF8_STRING, and _NET_WM_NAME too (SDL leaves it out when the
// title does not fit the locale).
void set_window_title(SDL_Window* window, const char* utf8);

}  // namespace pc
