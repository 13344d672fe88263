#pragma once
#include "platform/requires_cxx20.h"
// The script format: keys, shots and the window's closing, one command a line, as the headless
// runner plays them, the window records them (session_record.h) and replays them.
//   key NAME | shot NAME | at MS key NAME | at MS shot NAME | at MS down NAME | at MS up NAME |
//   at MS close        (# starts a comment; MS: milliseconds, with up to three digits of
//                       microseconds after the point)
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine_time.h"

namespace pc {

class Machine;

// One command of a script, as parse_script reads it.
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
  // A key pressed, released or typed, or the window closed: what reaches the machine as input.
  bool is_input() const { return kind != Kind::shot; }
};

// Parses a script; false with a message naming the line on bad input. `at MS` takes whole
// milliseconds, or milliseconds with up to three digits of microseconds after the point.
bool parse_script(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error);
// How a program says that a script file failed it: "cannot READING PATH: reason" when it cannot
// be read, "cannot USING PATH: it is a directory" (or no regular file) when it is no file.
struct ScriptFileWords {
  std::string_view reading = "read the script";
  std::string_view using_it = "read the script";
};
// Reads the script in a regular file (never blocking on a pipe or a device) and parses it; false
// with the reason, naming the file.
bool load_script(const std::string& path, std::vector<ScriptCommand>& commands, std::string& error,
                 ScriptFileWords words = {});

// A number with up to three digits after the point, in thousandths (seconds to milliseconds,
// milliseconds to microseconds); false for anything else, or more than ten whole digits.
bool parse_thousandths(std::string_view word, std::uint64_t& thousandths);

// What an input command does to the machine when its time comes: the key typed, pressed or
// released, or the program ended as when its window closes.
std::function<void()> input_action(Machine& machine, const ScriptCommand& command);
// The window closed: the program ends with status 0, its standard output flushed.
[[noreturn]] void end_as_window_closed();

// The first whole microsecond of machine time at or after t: a time a script can name exactly.
MachineTime whole_microsecond_at(MachineTime t);
// "12345.678": milliseconds, and microseconds after the point, of a whole-microsecond time.
std::string script_time(MachineTime t);

}  // namespace pc
