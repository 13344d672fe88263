/*
 * Replays a key script in two streams. Loading splits the parsed commands into timed ones, which
 * schedule() books with the machine at their times, and untimed keys, which next_key() hands out
 * one by one in script order. Both streams share the over callback, which runs once the timed
 * count is zero and the key queue is empty, whichever drains last.
 */
#include "platform/host/sdl/session_replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/machine.h"
#include "platform/process.h"

namespace pc {

bool SessionReplay::load(const std::string& path, std::string& error) {
  // Never blocks on a pipe or a device: only a file holds a script to replay.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot replay " + path + ": " +
            (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
    ::close(fd);
    return false;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  // Saved before close, which may change errno.
  const int read_error = n < 0 ? errno : 0;
  ::close(fd);
  if (read_error != 0) {
    error = "cannot read " + path + ": " + std::strerror(read_error);
    return false;
  }
  std::vector<ScriptCommand> commands;
  // Commands go to a local list first, so a script that fails to parse leaves the stored ones
  // untouched.
  if (!parse_script(text, commands, error)) {
    error = path + ": " + error;
    return false;
  }
  for (const ScriptCommand& c : commands) {
    // Shots are dropped here, since they would never count down timed_left_ and the end would not
    // be reached.
    if (c.timed && c.kind != ScriptCommand::Kind::shot) timed_.push_back(c);
    if (!c.timed && c.kind == ScriptCommand::Kind::key) keys_.push_back(c.key);
  }
  return true;
}

void SessionReplay::schedule(Machine& machine, std::function<void()> over) {
  over_ = std::move(over);
  timed_left_ = timed_.size();
  for (const ScriptCommand& c : timed_) {
    const Key key = c.key;
    switch (c.kind) {
      case ScriptCommand::Kind::key:
        // The callbacks keep this object and the machine by reference, so both must outlive the
        // scheduled events.
        machine.schedule(c.time(), [this, &machine, key] {
          machine.type(key);
          done_one();
        });
        break;
      case ScriptCommand::Kind::down:
        machine.schedule(c.time(), [this, &machine, key] {
          machine.key_down(key);
          done_one();
        });
        break;
      case ScriptCommand::Kind::up:
        machine.schedule(c.time(), [this, &machine, key] {
          machine.key_up(key);
          done_one();
        });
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
  // A script that closes the window is never over before the program ends there.
  if (timed_left_ == 0 && keys_.empty() && over_) std::exchange(over_, nullptr)();
}

void SessionReplay::done_one() {
  if (timed_left_ > 0) --timed_left_;
  // The exchange empties over_ before the call, so the callback runs at most once per schedule()
  // even if it leads back here.
  if (timed_left_ == 0 && keys_.empty() && over_) std::exchange(over_, nullptr)();
}

bool SessionReplay::next_key(Key& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  // The last key is already copied out and removed when the callback runs, so the caller still
  // receives it if the callback returns.
  if (keys_.empty() && timed_left_ == 0 && over_) std::exchange(over_, nullptr)();
  return true;
}

}  // namespace pc
