#pragma once
// The headless runner: a program on the virtual host, driven by a script of keys and shots
// (hosts/shared/script.h).
//   riddle-castle-headless [--data DIR] [--script FILE] [--shots DIR]
//                          [--wav FILE] [--trace FILE] [--no-fm] [--limit SECONDS]
// Exit status: the program's (0 when its entry returns), 2 for bad input (before it starts),
// 3 when it waits for a key that the script does not hold, 124 at the limit. A shot, the WAV or
// the trace that cannot be written is said on standard error; the status stays the program's.
#include <functional>

namespace pc {

// Runs entry under the command line (argv[0] is the program's name); returns the exit status.
// Standard output and standard error are the runner's own.
int run_headless(int argc, const char* const* argv, std::function<void()> entry);

}  // namespace pc
