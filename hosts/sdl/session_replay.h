#pragma once
// A runner script played in the window in place of the keyboard: `riddle-castle --replay FILE`.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hosts/shared/script.h"
#include "platform/keyboard.h"

namespace pc {

class Machine;

class SessionReplay {
 public:
  // Reads and checks the script, a regular file; false with the reason in error.
  bool load(const std::string& path, std::string& error);

  // Schedules the timed commands on the machine: presses, releases, keys and the closing at their
  // times. Shots are the headless runner's; the window takes none. `over` is called once when the
  // last of the script's keys, timed or not, has reached the machine (at once when it has none).
  void schedule(Machine& machine, std::function<void()> over);
  // The key for a key wait that found the buffer empty, as the runner types `key NAME`; false
  // when none is left.
  bool next_key(Key& key);

 private:
  void done_one();

  std::vector<ScriptCommand> timed_;
  std::deque<Key> keys_;
  std::size_t timed_left_ = 0;
  std::function<void()> over_;
};

}  // namespace pc
