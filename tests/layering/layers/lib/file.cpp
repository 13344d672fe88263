// fence: refused poisoned
// The library opening a file of the host's instead of the machine's (platform/files.h).
#include <cstdio>

std::FILE* open_it() {
  return std::fopen("pass.dat", "r");
}
