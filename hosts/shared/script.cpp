/*
 * Turns script text into commands, and commands into actions on the machine. load_script reads a
 * regular file and hands its text to parse_script, which takes each line through words_of,
 * parse_command and check_names and stops at the first line that fails. input_action then gives
 * the call to make when a command's time comes. Times are held in microseconds;
 * whole_microsecond_at and script_time round up to them, so that a written time is one a script
 * can name.
 */
#include "hosts/shared/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "platform/process.h"

namespace pc {

namespace {

bool parse_number(std::string_view word, std::uint64_t& value) {
  // Ten digits: milliseconds of game time for over a hundred days, and no overflow in clocks.
  if (word.empty() || word.size() > 10) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + std::uint64_t(c - '0');
  }
  return true;
}

// The words of a line, up to a comment.
std::vector<std::string_view> words_of(std::string_view line) {
  // The words are views into the caller's text, so they are good only as long as that text lives.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i == line.size()) break;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    words.push_back(line.substr(i, j - i));
    i = j;
  }
  // A word starting with # starts a comment, except a lone # as the name of a key.
  for (std::size_t w = 0; w < words.size(); ++w) {
    // "key #" keeps its # as the name, while in "key a # note" the word before # is "a", so the
    // line is cut to "key a".
    const bool key_name = w > 0 && words[w - 1] == "key" && words[w] == "#";
    if (words[w][0] == '#' && !key_name) {
      words.resize(w);
      break;
    }
  }
  return words;
}

// The command of a line's words; false with what is wrong.
bool parse_command(const std::vector<std::string_view>& words, ScriptCommand& c,
                   std::string& error) {
  // w is the index of the command word: 0 in "key a", 2 in "at 12.5 key a".
  std::size_t w = 0;
  if (words[0] == "at") {
    if (words.size() < 2 || !parse_thousandths(words[1], c.us)) {
      error = "at needs milliseconds of game time";
      return false;
    }
    // Whole milliseconds, rounded down: 12.5 gives us 12500 and ms 12.
    c.ms = c.us / 1000;
    c.timed = true;
    w = 2;
  }
  if (w >= words.size()) {
    error = "at MS needs a command";
    return false;
  }
  const std::string_view command = words[w];
  if (command == "key") {
    c.kind = ScriptCommand::Kind::key;
  } else if (command == "shot") {
    c.kind = ScriptCommand::Kind::shot;
  } else if (command == "down" || command == "up" || command == "close") {
    c.kind = command == "down" ? ScriptCommand::Kind::down
             : command == "up" ? ScriptCommand::Kind::up
                               : ScriptCommand::Kind::close;
    if (!c.timed) {
      error = std::string(command) + " needs at MS before it";
      return false;
    }
  } else {
    error = "unknown command '" + std::string(command) + "'";
    return false;
  }
  const std::size_t names = c.kind == ScriptCommand::Kind::close ? 0 : 1;
  // For "at 5 key", w is 2 and names is 1, so the name would be word 3 of a line that has only
  // words 0 to 2.
  if (w + names >= words.size() && names > 0) {
    error = std::string(command) + " needs a name";
    return false;
  }
  if (w + names + 1 < words.size()) {
    error = "unexpected '" + std::string(words[w + names + 1]) + "'";
    return false;
  }
  if (names > 0) c.name = words[w + 1];
  return true;
}

// The key a keyed command names, and a shot's name that stays in its directory.
bool check_names(ScriptCommand& c, std::string& error) {
  const bool pressed_or_released =
      c.kind == ScriptCommand::Kind::down || c.kind == ScriptCommand::Kind::up;
  const bool keyed = c.kind == ScriptCommand::Kind::key || pressed_or_released;
  // Fills c.key as well as checking the name; input_action later uses only that key, not the name.
  if (keyed && !key_for_name(c.name, c.key)) {
    error = "unknown key name '" + c.name + "'";
    return false;
  }
  // A press or a release is of the key alone: shift is a key of its own.
  if (pressed_or_released) c.key.shift = false;
  if (c.kind == ScriptCommand::Kind::shot && c.name.find('/') != std::string::npos) {
    error = "a shot's name cannot hold '/'";
    return false;
  }
  return true;
}

}  // namespace

bool parse_thousandths(std::string_view word, std::uint64_t& thousandths) {
  // "12.5" splits into 12 and "5", which is padded to 500 and gives 12500. Without a point, substr
  // takes the whole word. ".5" and "5." both fail, since each side of a point needs a digit.
  const std::size_t dot = word.find('.');
  std::uint64_t whole = 0, fraction = 0;
  if (!parse_number(word.substr(0, dot), whole)) return false;
  if (dot != std::string_view::npos) {
    std::string_view digits = word.substr(dot + 1);
    if (digits.empty() || digits.size() > 3 || !parse_number(digits, fraction)) return false;
    for (std::size_t i = digits.size(); i < 3; ++i) fraction *= 10;
  }
  thousandths = whole * 1000 + fraction;
  return true;
}

bool parse_script(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error) {
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> words = words_of(text.substr(start, end - start));
    start = end + 1;
    // Blank and comment lines count too, so that the number in a message matches the line in the
    // file.
    ++line_number;
    if (words.empty()) continue;
    ScriptCommand c;
    c.line = line_number;
    std::string what;
    if (!parse_command(words, c, what) || !check_names(c, what)) {
      error = "script line " + std::to_string(line_number) + ": " + what;
      return false;
    }
    // Commands are appended to what the caller passed; after a failure, those from the lines
    // before the bad one remain.
    commands.push_back(std::move(c));
  }
  return true;
}

bool load_script(const std::string& path, std::vector<ScriptCommand>& commands, std::string& error,
                 ScriptFileWords words) {
  // O_NONBLOCK keeps open from waiting for a writer on a named pipe, so that the file type check
  // below is reached. O_NOCTTY keeps a terminal from becoming the process's controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    error = "cannot " + std::string(words.reading) + " " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot " + std::string(words.using_it) + " " + path + ": " +
            (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
    ::close(fd);
    return false;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  // errno is saved before close, which may overwrite it.
  const int read_error = n < 0 ? errno : 0;
  ::close(fd);
  if (read_error != 0) {
    error = "cannot " + std::string(words.reading) + " " + path + ": " + std::strerror(read_error);
    return false;
  }
  if (!parse_script(text, commands, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// The actions hold the machine by reference, so it must outlive them; the key is copied, so the
// command need not. A shot gives an action that does nothing.
std::function<void()> input_action(Machine& machine, const ScriptCommand& command) {
  const Key key = command.key;
  switch (command.kind) {
    case ScriptCommand::Kind::key:
      return [&machine, key] { machine.type(key); };
    case ScriptCommand::Kind::down:
      return [&machine, key] { machine.key_down(key); };
    case ScriptCommand::Kind::up:
      return [&machine, key] { machine.key_up(key); };
    case ScriptCommand::Kind::close:
      return end_as_window_closed;
    case ScriptCommand::Kind::shot:
      break;
  }
  return [] {};
}

void end_as_window_closed() {
  std::fflush(stdout);
  // Thrown rather than exiting at once, so that the stack unwinds to the runner's run, which
  // returns the status 0.
  throw ProcessExit{0};
}

MachineTime whole_microsecond_at(MachineTime t) {
  // us() rounds down: 1000500 ns gives 1000 us, which is before t, so the loop steps to 1001. A
  // time already on a whole microsecond is unchanged.
  std::uint64_t us = t.us();
  while (MachineTime::from_us(us) < t) ++us;
  return MachineTime::from_us(us);
}

std::string script_time(MachineTime t) {
  std::uint64_t us = t.us();
  if (MachineTime::from_us(us) < t) ++us;  // rounded down by us(): the microsecond that names t
  char text[32];
  // The zeros matter: 1005 us must be written "1.005", as parse_thousandths would read "1.5" as
  // 1500 us.
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(us / 1000),
                static_cast<unsigned long long>(us % 1000));
  return text;
}

}  // namespace pc
