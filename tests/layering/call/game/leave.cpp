// The game leaving the program on its own instead of through pc::exit_process.
#include <cstdlib>

void leave() {
  std::exit(1);
}
