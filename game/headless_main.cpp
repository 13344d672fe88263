// The game on the virtual host, driven by a script.
#include <string>
#include <vector>

#include "game/frame.h"
#include "hosts/shared/installed_data.h"
#include "hosts/virtual/runner.h"

// Where `cmake --install` puts the data, from the programs' directory.
#ifndef RC_DATA_FROM_PROGRAM
#define RC_DATA_FROM_PROGRAM "../share/riddle-castle"
#endif

int main(int argc, char** argv) {
  std::string data;
  const std::vector<const char*> args =
      pc::with_installed_data(argc, argv, "pass.dat", RC_DATA_FROM_PROGRAM, data);
  return pc::run_headless(static_cast<int>(args.size()), args.data(), game::main);
}
