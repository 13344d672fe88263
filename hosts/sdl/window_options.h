#pragma once
// The command line of a program in a window: how the window looks, the sound, where the data is,
// and recorded sessions.
#include <optional>
#include <string>

namespace pc {

struct WindowOptions {
  std::optional<bool> full_screen = std::nullopt;  // --fullscreen or --window; else as last time
  int scale = 0;  // --scale N: 320N x 240N; 0: as last time or fitted
  std::optional<bool> integer_scale =
      std::nullopt;         // --integer-scale or --any-scale; else as last time
  bool mute = false;        // --mute: no sound device
  std::string data = {};    // --data DIR: the current directory while the program runs
  std::string record = {};  // --record FILE: the keys as a runner script
  std::string replay = {};  // --replay FILE: keys from a runner script instead
};

// The usage of `program` (the name it was started by).
std::string window_usage(const std::string& program);

// Parses argv (argv[0] is the program). Returns -1 to go on; otherwise the program is done and
// this is its exit status: 0 after --help or --version (printed on standard output), 2 after one
// line on standard error about a bad option.
int parse_window_options(int argc, const char* const* argv, WindowOptions& options);

// The name a program was started by, without its directory.
std::string program_name(const char* argv0);

}  // namespace pc
