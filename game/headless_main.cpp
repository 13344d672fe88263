// The game on the virtual host, driven by a script.
#include "game/frame.h"
#include "platform/host/virtual/runner.h"

int main(int argc, char** argv) {
  return pc::run_headless(argc, argv, game::main);
}
