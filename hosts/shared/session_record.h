#pragma once
// A session in the window written as it is played: every key at the machine time it reached the
// keyboard controller, presses and releases apart, and the window's closing, as a script that
// riddle-castle-headless --script plays to the same end.
#include <cstdio>
#include <string>

#include "platform/keyboard.h"
#include "platform/machine_time.h"

namespace pc {

// A key that reached the machine as a line of a script: "at 12345.678 down Left".
std::string script_key_line(MachineTime at, Key key, bool down);

class SessionRecord {
 public:
  SessionRecord() = default;
  ~SessionRecord();
  SessionRecord(const SessionRecord&) = delete;
  SessionRecord& operator=(const SessionRecord&) = delete;

  // Starts the file; false when it cannot be written.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }

  // At whole-microsecond times (see whole_microsecond_at in script.h).
  void key(MachineTime at, Key key, bool down);
  void close_window(MachineTime at);

  // Ends the file; false when anything could not be written.
  bool finish();

 private:
  void line(const std::string& text);

  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace pc
