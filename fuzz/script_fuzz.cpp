// The headless runner's script parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/script.h"

// The view carries the length because fuzz input has no terminator; the parsed commands and the
// error text are simply discarded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<pc::ScriptCommand> commands;
  std::string error;
  pc::parse_script(std::string_view(reinterpret_cast<const char*>(data), size), commands, error);
  return 0;
}
