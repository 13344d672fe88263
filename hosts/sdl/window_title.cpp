#include "hosts/sdl/window_title.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>

namespace pc {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib as SDL has already loaded it: the calls are looked up rather than linked, so that the
// host needs Xlib only where SDL itself runs on X11.
using InternAtom = Atom (*)(Display*, const char*, Bool);
using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using Sync = int (*)(Display*, Bool);

constexpr Atom kWmName = 39;  // XA_WM_NAME, predefined by the protocol
constexpr int kPropModeReplace = 0;

void set_utf8_names(Display* display, Window window, const char* utf8) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  const auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  const auto change = reinterpret_cast<ChangeProperty>(dlsym(xlib, "XChangeProperty"));
  const auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
  if (intern != nullptr && change != nullptr && sync != nullptr) {
    const Atom utf8_string = intern(display, "UTF8_STRING", False);
    const Atom net_wm_name = intern(display, "_NET_WM_NAME", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    const int length = int(std::strlen(utf8));
    change(display, window, kWmName, utf8_string, 8, kPropModeReplace, bytes, length);
    change(display, window, net_wm_name, utf8_string, 8, kPropModeReplace, bytes, length);
    sync(display, False);
  }
  dlclose(xlib);
}
#endif

}  // namespace

void set_window_title(SDL_Window* window, const char* utf8) {
  if (std::strcmp(SDL_GetWindowTitle(window), utf8) != 0) SDL_SetWindowTitle(window, utf8);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    set_utf8_names(info.info.x11.display, info.info.x11.window, utf8);
  }
#endif
}

}  // namespace pc
