#include "hosts/virtual/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hosts/shared/png_write.h"
#include "hosts/shared/wav.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "riddle_castle_version.h"

namespace pc {

namespace {

// The name in the help and the messages: the program's own, for it may be a library user's.
std::string program = "riddle-castle-headless";

constexpr const char* kOptionsHelp =
    "Plays the program on a virtual clock, driven by a script.\n"
    "  --data DIR       run with DIR as the current directory (default: the current one)\n"
    "  --script FILE    one command a line, # starts a comment:\n"
    "                     key NAME        typed when the program next waits for a key\n"
    "                     shot NAME       NAME.png saved when the program next waits for a key\n"
    "                     at MS key NAME  typed at MS milliseconds of game time\n"
    "                     at MS shot NAME saved at MS milliseconds of game time\n"
    "                     at MS down NAME a key pressed (and held) at MS\n"
    "                     at MS up NAME   a key released at MS\n"
    "                     at MS close     the window closed: the program ends with status 0\n"
    "                   MS: milliseconds, with up to three digits of microseconds after the\n"
    "                   point (as riddle-castle --record writes them); shots still waiting\n"
    "                   when the program ends show its last screen\n"
    "                   key names: Enter Esc Space Backspace Tab Left Right Up Down F1..F12,\n"
    "                   one printable character, LeftShift RightShift Ctrl RightCtrl Alt\n"
    "                   RightAlt CapsLock NumLock ScrollLock Home End PageUp PageDown Insert\n"
    "                   Delete PrintScreen LeftWin RightWin Menu KP0..KP9 KP. KP+ KP- KP* KP/\n"
    "                   KPEnter Key102\n"
    "  --shots DIR      where shots go (default: the current directory)\n"
    "  --wav FILE       speaker and FM output as a 16-bit mono WAV\n"
    "  --trace FILE     timed hardware events, microseconds of game time first\n"
    "  --no-fm          a PC without an FM card\n"
    "  --limit SECONDS  stop after that much game time, exit status 124\n"
    "  --help, --version\n";

struct LimitReached {};

struct Options {
  std::string data, script, shots, wav, trace;
  bool no_fm = false;
  bool has_limit = false;
  std::uint64_t limit_ms = 0;
};

void fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

void print_usage() {
  const std::string indent(std::string_view("usage: ").size() + program.size() + 1, ' ');
  std::printf(
      "usage: %s [--data DIR] [--script FILE] [--shots DIR]\n"
      "%s[--wav FILE] [--trace FILE] [--no-fm] [--limit SECONDS]\n%s",
      program.c_str(), indent.c_str(), kOptionsHelp);
}

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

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

// A number with up to three digits after the point, in thousandths: seconds to milliseconds,
// milliseconds to microseconds.
bool parse_thousandths(std::string_view word, std::uint64_t& thousandths) {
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

bool parse_seconds(std::string_view word, std::uint64_t& ms) {
  return parse_thousandths(word, ms) && ms <= std::uint64_t(1000000000) * 1000;
}

// 0 to go on, else the exit status.
int parse_options(int argc, const char* const* argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      print_usage();
      return -1;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", program.c_str(), RIDDLE_CASTLE_VERSION);
      return -1;
    }
    if (arg == "--no-fm") {
      o.no_fm = true;
      continue;
    }
    std::string* target = nullptr;
    if (arg == "--data") target = &o.data;
    if (arg == "--script") target = &o.script;
    if (arg == "--shots") target = &o.shots;
    if (arg == "--wav") target = &o.wav;
    if (arg == "--trace") target = &o.trace;
    if (target == nullptr && arg != "--limit") {
      fail("unknown option " + std::string(arg) + " (see --help)");
      return 2;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      fail(std::string(arg) + " needs a value");
      return 2;
    }
    const char* value = argv[++i];
    if (target != nullptr) {
      *target = value;
    } else if (!parse_seconds(value, o.limit_ms)) {
      fail("--limit takes seconds of game time, not " + std::string(value));
      return 2;
    } else {
      o.has_limit = true;
    }
  }
  return 0;
}

bool read_file(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return true;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool parse_script(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error) {
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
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
      const bool key_name = w > 0 && words[w - 1] == "key" && words[w] == "#";
      if (words[w][0] == '#' && !key_name) {
        words.resize(w);
        break;
      }
    }
    if (words.empty()) continue;
    auto bad = [&](const std::string& what) {
      error = "script line " + std::to_string(line_number) + ": " + what;
      return false;
    };
    ScriptCommand c;
    c.line = line_number;
    std::size_t w = 0;
    if (words[0] == "at") {
      if (words.size() < 2 || !parse_thousandths(words[1], c.us)) {
        return bad("at needs milliseconds of game time");
      }
      c.ms = c.us / 1000;
      c.timed = true;
      w = 2;
    }
    if (w >= words.size()) return bad("at MS needs a command");
    const std::string_view command = words[w];
    if (command == "key") {
      c.kind = ScriptCommand::Kind::key;
    } else if (command == "shot") {
      c.kind = ScriptCommand::Kind::shot;
    } else if (command == "down" || command == "up" || command == "close") {
      c.kind = command == "down" ? ScriptCommand::Kind::down
               : command == "up" ? ScriptCommand::Kind::up
                                 : ScriptCommand::Kind::close;
      if (!c.timed) return bad(std::string(command) + " needs at MS before it");
    } else {
      return bad("unknown command '" + std::string(command) + "'");
    }
    const std::size_t names = c.kind == ScriptCommand::Kind::close ? 0 : 1;
    if (w + names >= words.size() && names > 0) return bad(std::string(command) + " needs a name");
    if (w + names + 1 < words.size()) {
      return bad("unexpected '" + std::string(words[w + names + 1]) + "'");
    }
    if (names > 0) c.name = words[w + 1];
    const bool keyed = c.kind == ScriptCommand::Kind::key || c.kind == ScriptCommand::Kind::down ||
                       c.kind == ScriptCommand::Kind::up;
    if (keyed && !key_for_name(c.name, c.key)) return bad("unknown key name '" + c.name + "'");
    // A press or a release is of the key alone: shift is a key of its own.
    if (c.kind == ScriptCommand::Kind::down || c.kind == ScriptCommand::Kind::up) {
      c.key.shift = false;
    }
    if (c.kind == ScriptCommand::Kind::shot && c.name.find('/') != std::string::npos) {
      return bad("a shot's name cannot hold '/'");
    }
    commands.push_back(std::move(c));
  }
  return true;
}

namespace {

struct Closer {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, Closer>;

// A file written while the game runs; a failed write is said once, at the end.
struct Output {
  std::string path;
  File file;
  int error = 0;  // errno of the first write that failed

  explicit operator bool() const { return bool(file); }
  void write(const void* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file.get()) != size) failed();
  }
  void failed() {
    if (error == 0) error = errno != 0 ? errno : EIO;
  }
  // Closes the file; false when anything written to it did not reach it.
  bool close() {
    if (!file) return true;
    if (std::fclose(file.release()) != 0) failed();
    return error == 0;
  }
};

// What the runner writes, and where it was started.
struct Outputs {
  std::string shots;  // the directory, absolute
  Output wav, trace;
  std::uint64_t samples = 0;  // written to the WAV so far
  std::string home;           // the current directory before --data
};

// 0 to go on, else the exit status. The script is read and checked before anything is written.
int read_options(int argc, const char* const* argv, Options& o,
                 std::vector<ScriptCommand>& commands) {
  if (int status = parse_options(argc, argv, o)) return status;
  if (!o.script.empty()) {
    std::string text, error;
    if (!read_file(o.script, text)) {
      fail("cannot read the script " + o.script + ": " + std::strerror(errno));
      return 2;
    }
    if (!parse_script(text, commands, error)) {
      fail(o.script + ": " + error);
      return 2;
    }
  }
  if (!o.data.empty() && !is_directory(o.data)) {
    fail("no data directory " + o.data);
    return 2;
  }
  return 0;
}

// Makes the shots directory, starts the WAV and the trace, then enters the data directory;
// 0 to go on, else the exit status.
int open_outputs(const Options& o, Outputs& out) {
  out.shots = absolute(o.shots.empty() ? "." : o.shots);
  if (!is_directory(out.shots) && mkdir(out.shots.c_str(), 0777) != 0) {
    fail("cannot make the shots directory " + out.shots + ": " + std::strerror(errno));
    return 2;
  }
  if (!o.wav.empty()) {
    out.wav.path = o.wav;
    out.wav.file.reset(std::fopen(o.wav.c_str(), "wb"));
    std::uint8_t header[kWavHeaderBytes];
    wav_header(header, 0);
    if (out.wav) out.wav.write(header, sizeof header);
    if (!out.wav || out.wav.error != 0) {
      fail("cannot write " + o.wav);
      return 2;
    }
  }
  if (!o.trace.empty()) {
    out.trace.path = o.trace;
    out.trace.file.reset(std::fopen(o.trace.c_str(), "w"));
    if (!out.trace) {
      fail("cannot write " + o.trace);
      return 2;
    }
  }
  out.home = absolute(".");
  if (!o.data.empty() && chdir(o.data.c_str()) != 0) {
    fail("cannot enter the data directory " + o.data);
    return 2;
  }
  return 0;
}

// The host's standard output, sound and trace go to the runner's outputs.
void connect(VirtualHost& host, Outputs& out) {
  host.stdout_sink = [](const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  };
  host.audio_sink = [&out](const std::int16_t* data, std::size_t count) {
    std::uint8_t bytes[2048];
    while (count > 0) {
      const std::size_t n = std::min<std::size_t>(count, sizeof bytes / 2);
      for (std::size_t i = 0; i < n; ++i) {
        bytes[2 * i] = std::uint8_t(data[i]);
        bytes[2 * i + 1] = std::uint8_t(std::uint16_t(data[i]) >> 8);
      }
      out.wav.write(bytes, 2 * n);
      out.samples += n;
      data += n;
      count -= n;
    }
  };
  host.trace_sink = [&out](const TraceEvent& e) {
    const std::string line = std::to_string(e.time.us()) + " " + format_trace(e) + "\n";
    out.trace.write(line.data(), line.size());
  };
}

// Saves the screen as NAME.png in the shots directory; a shot that cannot be written is said
// and the game goes on.
void shoot(const Machine& machine, const std::string& shots, const std::string& name) {
  const int width = machine.screen_width(), height = machine.screen_height();
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  machine.render_screen(rgb.data());
  std::string error;
  if (!write_png(shots + "/" + name + ".png", width, height, PngFormat::rgb, rgb.data(), error)) {
    fail(error);
  }
}

// Keys and shots at key waits in their order, or at their machine times; and the limit.
void schedule_script(const std::vector<ScriptCommand>& commands, const Options& o,
                     const std::string& shots, VirtualHost& host, Machine& machine) {
  for (const ScriptCommand& c : commands) {
    if (c.timed) {
      const MachineTime t = c.time();
      switch (c.kind) {
        case ScriptCommand::Kind::key:
          host.schedule_key(machine, t, c.key);
          break;
        case ScriptCommand::Kind::shot:
          machine.schedule(t, [&machine, &shots, name = c.name] { shoot(machine, shots, name); });
          break;
        case ScriptCommand::Kind::down:
          host.schedule_input(machine, t, [&machine, key = c.key] { machine.key_down(key); });
          break;
        case ScriptCommand::Kind::up:
          host.schedule_input(machine, t, [&machine, key = c.key] { machine.key_up(key); });
          break;
        case ScriptCommand::Kind::close:
          // As the window host ends the program when its window is closed.
          host.schedule_input(machine, t, [] {
            std::fflush(stdout);
            throw ProcessExit{0};
          });
          break;
      }
    } else if (c.kind == ScriptCommand::Kind::key) {
      host.type_on_key_wait(c.key);
    } else {
      host.on_key_wait([&shots, name = c.name](Machine& m) {
        shoot(m, shots, name);
        return false;
      });
    }
  }
  if (o.has_limit) {
    machine.schedule(MachineTime::from_ms(o.limit_ms), [] { throw LimitReached{}; });
  }
}

// Runs the program to its end, its exit, a key wait the script has no key for, or the limit;
// returns the exit status.
int run(const std::function<void()>& entry, const Options& o, VirtualHost& host, Machine& machine) {
  try {
    entry();
    if (host.wants_trace()) host.trace(TraceEvent{machine.now(), TraceEvent::Kind::exit, 0});
    return 0;
  } catch (const ProcessExit& e) {
    return e.status;
  } catch (const NoKeysLeft& e) {
    fail("the game waits for a key at " + std::to_string(e.time.ms()) +
         " ms and the script has none left");
    return 3;
  } catch (const LimitReached&) {
    fail("stopped at the limit of " + std::to_string(o.limit_ms) + " ms of game time");
    return 124;
  }
}

// Hands out the last sound, completes the WAV's header, says what could not be written and
// goes back to the directory the runner started in.
void finish(const Options& o, Outputs& out, Machine& machine) {
  machine.sync_audio();
  std::fflush(stdout);
  if (out.wav) {
    std::uint8_t header[kWavHeaderBytes];
    wav_header(header, out.samples);
    if (std::fseek(out.wav.file.get(), 0, SEEK_SET) == 0) {
      out.wav.write(header, sizeof header);
    } else {
      out.wav.failed();
    }
  }
  for (Output* f : {&out.wav, &out.trace}) {
    if (!f->close()) fail("cannot write " + f->path + ": " + std::strerror(f->error));
  }
  if (!o.data.empty() && chdir(out.home.c_str()) != 0) fail("cannot return to " + out.home);
  std::fprintf(stderr, "game time: %llu ms\n", static_cast<unsigned long long>(machine.now().ms()));
}

}  // namespace

int run_headless(int argc, const char* const* argv, std::function<void()> entry) {
  if (argc > 0 && argv[0] != nullptr && argv[0][0] != 0) {
    program = argv[0];
    program.erase(0, program.rfind('/') + 1);
  }
  Options o;
  std::vector<ScriptCommand> commands;
  if (int status = read_options(argc, argv, o, commands)) return status < 0 ? 0 : status;
  Outputs out;
  if (int status = open_outputs(o, out)) return status;

  VirtualHost host(VirtualHost::Options{.audio = bool(out.wav), .trace = bool(out.trace)});
  host.only_timed_keys_wait = true;
  connect(host, out);
  // No typematic repeat of its own, as in the window: a key held in a recorded session repeats as
  // the presses that the desktop's repeat recorded.
  Machine machine(host, MachineOptions{.fm_card = !o.no_fm, .typematic = false});
  schedule_script(commands, o, out.shots, host, machine);
  const int status = run(entry, o, host, machine);
  host.run_waiting_actions(machine);
  finish(o, out, machine);
  return status;
}

}  // namespace pc
