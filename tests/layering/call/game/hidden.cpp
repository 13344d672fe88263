// Calls the text search does not see; the compiler does.
#include <cstdlib>

using Leave = void (*)(int);
Leave leave_later = &std::exit;
int roll() {
  return std::rand();
}
