#pragma once
// The headless runner: a program on the virtual host, driven by a script of keys and shots.
//   riddle-castle-headless [--data DIR] [--script FILE] [--shots DIR]
//                          [--wav FILE] [--trace FILE] [--no-fm] [--limit SECONDS]
// Exit status: the program's (0 when its entry returns), 2 for bad input (before it starts),
// 3 when it waits for a key that the script does not hold, 124 at the limit. A shot, the WAV or
// the trace that cannot be written is said on standard error; the status stays the program's.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine_time.h"

namespace pc {

struct ScriptCommand {
  // key: pressed and released; down, up: a press or a release alone (timed only); close: the
  // window closed, the program ends with status 0 (timed only).
  enum class Kind : std::uint8_t { key, shot, down, up, close };
  Kind kind;
  bool timed = false;
  std::uint64_t ms = 0;  // when timed: whole milliseconds of game time
  std::uint64_t us = 0;  // and exactly, in microseconds
  Key key;               // for a key
  std::string name;      // the key's name or the shot's
  int line = 0;

  MachineTime time() const { return MachineTime::from_us(us); }
};

// Parses a script; false with a message naming the line on bad input. `at MS` takes whole
// milliseconds, or milliseconds with up to three digits of microseconds after the point.
bool parse_script(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error);

// Runs entry under the command line (argv[0] is the program's name); returns the exit status.
// Standard output and standard error are the runner's own.
int run_headless(int argc, const char* const* argv, std::function<void()> entry);

}  // namespace pc
