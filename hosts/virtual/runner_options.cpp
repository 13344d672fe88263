/*
 * Turns the command line into a RunnerOptions and refuses bad input before a run begins.
 * read_runner_options walks argv first, then loads the script, then checks the data directory, and
 * stops at the first thing wrong with a message through runner_fail. The name in the messages is
 * shared by the whole module, so set_runner_program has to run before the parsing for them to
 * carry the caller's name. absolute_path and is_directory go by the current directory at the
 * moment of the call, so a chdir changes their answers for relative paths.
 */
#include "hosts/virtual/runner_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "riddle_castle_version.h"

namespace pc {

namespace {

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
    "                   point (as riddle-castle --record writes them). A shot without a time\n"
    "                   after timed keys waits for the key wait after the key before it, and\n"
    "                   is taken before the key after it at the latest; shots still waiting\n"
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

void print_usage() {
  // Lines the second usage row up under the first option: 7 characters of "usage: ", the name and
  // one space, which makes 30 for the default name.
  const std::string indent(std::string_view("usage: ").size() + program.size() + 1, ' ');
  std::printf(
      "usage: %s [--data DIR] [--script FILE] [--shots DIR]\n"
      "%s[--wav FILE] [--trace FILE] [--no-fm] [--limit SECONDS]\n%s",
      program.c_str(), indent.c_str(), kOptionsHelp);
}

// Thousandths of a second are milliseconds, so 1.5 gives 1500. The ceiling is 10^9 seconds, or
// 10^12 ms; a larger value is refused like a malformed one.
bool parse_seconds(std::string_view word, std::uint64_t& ms) {
  return parse_thousandths(word, ms) && ms <= std::uint64_t(1000000000) * 1000;
}

// The option's target for one that takes a path; null for any other.
std::string* path_option(std::string_view arg, RunnerOptions& o) {
  if (arg == "--data") return &o.data;
  if (arg == "--script") return &o.script;
  if (arg == "--shots") return &o.shots;
  if (arg == "--wav") return &o.wav;
  if (arg == "--trace") return &o.trace;
  return nullptr;
}

// -1 when done (help or version), 0 to go on, else the exit status.
int parse_options(int argc, const char* const* argv, RunnerOptions& o) {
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
    std::string* target = path_option(arg, o);
    // A null target means either --limit, whose value is no path, or an unknown option; the second
    // test tells them apart.
    if (target == nullptr && arg != "--limit") {
      runner_fail("unknown option " + std::string(arg) + " (see --help)");
      return 2;
    }
    // An empty value counts as missing, which lets an empty path in RunnerOptions mean that the
    // option was not given. A value that starts with dashes is taken as it stands: --wav --trace
    // names a file called --trace.
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      runner_fail(std::string(arg) + " needs a value");
      return 2;
    }
    const char* value = argv[++i];
    if (target != nullptr) {
      *target = value;
    } else if (!parse_seconds(value, o.limit_ms)) {
      runner_fail("--limit takes seconds of game time, not " + std::string(value));
      return 2;
    } else {
      // Kept apart from the number, since a limit of 0 differs from no limit.
      o.has_limit = true;
    }
  }
  return 0;
}

}  // namespace

void set_runner_program(const char* argv0) {
  if (argv0 == nullptr || argv0[0] == 0) return;
  program = argv0;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so nothing is erased; for
  // /usr/bin/x it gives 8 and the first 9 characters go.
  program.erase(0, program.rfind('/') + 1);
}

void runner_fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

int read_runner_options(int argc, const char* const* argv, RunnerOptions& o) {
  if (int status = parse_options(argc, argv, o)) return status;
  std::string error;
  if (!o.script.empty() && !load_script(o.script, o.commands, error)) {
    runner_fail(error);
    return 2;
  }
  // Checked here although open_outputs enters the directory later: by then the WAV and the trace
  // have been opened, and older files of those names emptied.
  if (!o.data.empty() && !is_directory(o.data)) {
    runner_fail("no data directory " + o.data);
    return 2;
  }
  return 0;
}

std::string absolute_path(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace pc
