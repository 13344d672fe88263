#include "hosts/sdl/session_replay.h"

#include "platform/machine.h"

namespace pc {

bool SessionReplay::load(const std::string& path, std::string& error) {
  std::vector<ScriptCommand> commands;
  if (!load_script(path, commands, error)) return false;
  for (const ScriptCommand& c : commands) {
    if (c.timed && c.is_input()) timed_.push_back(c);
    if (!c.timed && c.kind == ScriptCommand::Kind::key) keys_.push_back(c.key);
  }
  return true;
}

void SessionReplay::schedule(Machine& machine) const {
  for (const ScriptCommand& c : timed_) machine.schedule(c.time(), input_action(machine, c));
}

bool SessionReplay::next_key(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

}  // namespace pc
