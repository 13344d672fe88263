// fence: compiles
// A source of the library: the machine's contract, the library, its far heap and the standard
// containers (the forced header must not break them).
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/graph.h"
#include "lib/page.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"

int library_source() {
  std::vector<std::string> names{"b", "a"};
  std::sort(names.begin(), names.end());
  std::map<int, int> counts{{1, 2}};
  void* block = pc::far_alloc(16);
  pc::far_free(block);
  return static_cast<int>(names.size()) + counts[1];
}
