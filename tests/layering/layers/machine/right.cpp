// fence: compiles
// A source of the machine: its public headers, its internals and devices, files and the heap.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/devices/vga.h"
#include "platform/machine/machine_state.h"
#include "platform/ports.h"

int machine_source() {
  std::vector<int> ports{pc::kDacData, pc::kInputStatus};
  return static_cast<int>(ports.size() + std::filesystem::path("a/b").filename().string().size());
}
