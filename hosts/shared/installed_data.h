#pragma once
// Where an installed program finds its data: in the current directory when it holds the data,
// else in the directory installed beside the program.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace pc {

// argv, with `--data DIR` added when it names no --data of its own, the current directory has no
// `marker` file (in any case, as the program's opens find it) and DIR (`relative` to the running
// program's own directory) has one.
inline std::vector<const char*> with_installed_data(int argc, const char* const* argv,
                                                    const char* marker, const char* relative,
                                                    std::string& dir) {
  std::vector<const char*> args(argv, argv + argc);
  if (argc < 1) return args;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--data") return args;
  }
  if (file_exists(marker)) return args;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return args;
  const std::string program(self, std::size_t(n));
  dir = program.substr(0, program.rfind('/') + 1) + relative;
  if (!file_exists((dir + "/" + marker).c_str())) return args;
  args.insert(args.begin() + 1, {"--data", dir.c_str()});
  return args;
}

}  // namespace pc
