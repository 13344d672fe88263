// A library source with the headers the forced header must not break.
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
#include "platform/process.h"

int clean() {
  std::vector<std::string> names{"b", "a"};
  std::sort(names.begin(), names.end());
  return static_cast<int>(names.size());
}
