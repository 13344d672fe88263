#pragma once
// A runner script played in the window in place of the keyboard: `riddle-castle --replay FILE`.
#include <deque>
#include <string>
#include <vector>

#include "hosts/shared/script.h"
#include "platform/keyboard.h"

namespace pc {

class Machine;

class SessionReplay {
 public:
  // Reads and checks the script; false with the reason in error.
  bool load(const std::string& path, std::string& error);

  // Schedules the timed commands on the machine: presses, releases, keys and the closing at their
  // times. Shots are the headless runner's; the window takes none.
  void schedule(Machine& machine) const;
  // The key for a key wait that found the buffer empty, as the runner types `key NAME`; false
  // when none is left.
  bool next_key(Key& key);

 private:
  std::vector<ScriptCommand> timed_;
  std::deque<Key> keys_;
};

}  // namespace pc
