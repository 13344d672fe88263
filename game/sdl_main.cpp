// The game in a window, with the keyboard and sound.
#include <string>
#include <vector>

#include "game/frame.h"
#include "game/window_icon.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/shared/installed_data.h"

// Where `cmake --install` puts the data, from the programs' directory.
#ifndef RC_DATA_FROM_PROGRAM
#define RC_DATA_FROM_PROGRAM "../share/riddle-castle"
#endif

int main(int argc, char** argv) {
  pc::set_window_icon(game::kWindowIcon, game::kWindowIconSize);
  std::string data;
  const std::vector<const char*> args =
      pc::with_installed_data(argc, argv, "pass.dat", RC_DATA_FROM_PROGRAM, data);
  return pc::run_sdl(static_cast<int>(args.size()), args.data(), game::main,
                     {.advice = "riddle-castle-headless plays the game without one"});
}
