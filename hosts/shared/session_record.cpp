/*
 * Writes a played session as script lines, flushing each one. open starts the file with a comment
 * header, key and close_window add timed lines, and finish closes it and reports whether every
 * write succeeded. Failures only set failed_ on the way.
 */
#include "hosts/shared/session_record.h"

#include "hosts/shared/script.h"

namespace pc {

SessionRecord::~SessionRecord() {
  finish();
}

bool SessionRecord::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  failed_ = file_ == nullptr;
  // With no file open, line returns at once, so the header needs no check here.
  line("# A session in the window: keys as the keyboard controller received them, at");
  line("# milliseconds of game time with microseconds after the point. Play it again with");
  line("# riddle-castle-headless --script FILE or riddle-castle --replay FILE.");
  return file_ != nullptr;
}

void SessionRecord::line(const std::string& text) {
  if (file_ == nullptr) return;
  // Line by line: a session cut short by a crash keeps what was played.
  if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 ||
      std::fflush(file_) != 0) {
    failed_ = true;
  }
}

std::string script_key_line(MachineTime at, Key key, bool down) {
  return "at " + script_time(at) + (down ? " down " : " up ") + key_name(key);
}

void SessionRecord::key(MachineTime at, Key key, bool down) {
  line(script_key_line(at, key, down));
}

void SessionRecord::close_window(MachineTime at) {
  line("at " + script_time(at) + " close");
}

bool SessionRecord::finish() {
  // A second call, such as the destructor's after an explicit finish, closes nothing and repeats
  // the result.
  if (file_ == nullptr) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace pc
