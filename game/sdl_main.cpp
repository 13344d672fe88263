// The game in a window, with the keyboard and sound.
#include "game/frame.h"
#include "platform/host/sdl/sdl_host.h"

int main() {
  return pc::run_sdl(game::main);
}
