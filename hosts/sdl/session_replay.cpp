/*
 * Splits a runner script into inputs with a time, which the machine's schedule plays, and untimed
 * keys, which next_key hands out in script order. The two run independently, so whichever finishes
 * last calls over_.
 */
#include "hosts/sdl/session_replay.h"

#include <utility>

#include "platform/machine.h"

namespace pc {

bool SessionReplay::load(const std::string& path, std::string& error) {
  std::vector<ScriptCommand> commands;
  if (!load_script(path, commands, error, {.reading = "read", .using_it = "replay"})) return false;
  for (const ScriptCommand& c : commands) {
    if (c.timed && c.is_input()) timed_.push_back(c);
    if (!c.timed && c.kind == ScriptCommand::Kind::key) keys_.push_back(c.key);
  }
  return true;
}

void SessionReplay::schedule(Machine& machine, std::function<void()> over) {
  over_ = std::move(over);
  // Counts closings too, though done_one never runs for them: two timed keys and a closing go 3,
  // 2, 1, so over_ is not called.
  timed_left_ = timed_.size();
  for (const ScriptCommand& c : timed_) {
    std::function<void()> input = input_action(machine, c);
    // A script that closes the window is never over before the program ends there.
    if (c.kind == ScriptCommand::Kind::close) {
      machine.schedule(c.time(), std::move(input));
      continue;
    }
    machine.schedule(c.time(), [this, input = std::move(input)] {
      input();
      done_one();
    });
  }
  // Emptying over_ before the call keeps it from running a second time.
  if (timed_left_ == 0 && keys_.empty() && over_) std::exchange(over_, nullptr)();
}

void SessionReplay::done_one() {
  if (timed_left_ > 0) --timed_left_;
  if (timed_left_ == 0 && keys_.empty() && over_) std::exchange(over_, nullptr)();
}

bool SessionReplay::next_key(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  if (keys_.empty() && timed_left_ == 0 && over_) std::exchange(over_, nullptr)();
  return true;
}

}  // namespace pc
