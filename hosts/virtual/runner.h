#pragma once
#include "platform/requires_cxx20.h"
// The headless runner: a program on the virtual host, driven by a script of keys and shots.
//   riddle-castle-headless [--data DIR] [--script FILE] [--shots DIR]
//                          [--wav FILE] [--trace FILE] [--no-fm] [--limit SECONDS]
// Exit status: the program's (0 when its entry returns), 2 for bad input (before it starts),
// 3 when it waits for a key that the script does not hold, 124 at the limit. A shot, the WAV or
// the trace that cannot be written is said on standard error; the status stays the program's.
//
// A script has one command a line (# starts a comment): `key NAME`, `shot NAME`, `at MS key
// NAME`, `at MS shot NAME`, `at MS down NAME`, `at MS up NAME` and `at MS close`; key names are
// those of pc::key_for_name (the format and its reader: hosts/shared/script.h). `key` presses
// and releases the key at one instant: a program that waits for a key (tessera::get_key) gets
// it, but one that polls the keys held in multi-key mode (tessera::set_multi_key and `_key`)
// never sees it down. To hold a key for such a poll, or several at once, press and release it
// apart:
//   at 1000 down Left
//   at 1000 down Space
//   at 1500 up Space
//   at 2000 up Left
#include <functional>

#include "hosts/shared/script.h"

namespace pc {

// Runs entry under the command line (argv[0] is the program's name); returns the exit status.
// Standard output and standard error are the runner's own.
int run_headless(int argc, const char* const* argv, std::function<void()> entry);

}  // namespace pc
