#include "hosts/sdl/session_replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "platform/process.h"

namespace pc {

bool SessionReplay::load(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  std::vector<ScriptCommand> commands;
  if (!parse_script(text, commands, error)) {
    error = path + ": " + error;
    return false;
  }
  for (const ScriptCommand& c : commands) {
    if (c.timed && c.kind != ScriptCommand::Kind::shot) timed_.push_back(c);
    if (!c.timed && c.kind == ScriptCommand::Kind::key) keys_.push_back(c.key);
  }
  return true;
}

void SessionReplay::schedule(Machine& machine) const {
  for (const ScriptCommand& c : timed_) {
    const Key key = c.key;
    switch (c.kind) {
      case ScriptCommand::Kind::key:
        machine.schedule(c.time(), [&machine, key] { machine.type(key); });
        break;
      case ScriptCommand::Kind::down:
        machine.schedule(c.time(), [&machine, key] { machine.key_down(key); });
        break;
      case ScriptCommand::Kind::up:
        machine.schedule(c.time(), [&machine, key] { machine.key_up(key); });
        break;
      case ScriptCommand::Kind::close:
        machine.schedule(c.time(), [] {
          std::fflush(stdout);
          throw ProcessExit{0};
        });
        break;
      case ScriptCommand::Kind::shot:
        break;
    }
  }
}

bool SessionReplay::next_key(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

}  // namespace pc
