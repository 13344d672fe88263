// The game in a window, with the keyboard and sound.
#include "game/frame.h"
#include "game/window_icon.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/sdl/window_icon.h"

int main() {
  pc::set_window_icon(game::kWindowIcon, game::kWindowIconSize);
  return pc::run_sdl(game::main);
}
