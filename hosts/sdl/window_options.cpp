/*
 * Turns the command line into a WindowOptions and holds the usage text that goes with it. The
 * parser walks the arguments once, left to right, writing each option as it is met, so a later one
 * overrides an earlier one of its kind. Help, version and the first error end the walk at once,
 * leaving in place what was already written.
 */
#include "hosts/sdl/window_options.h"

#include <cstdio>
#include <string_view>

#include "riddle_castle_version.h"

namespace pc {

namespace {

constexpr int kMaxScale = 16;

}  // namespace

// A null or empty argv0 falls back to a fixed name; a path without a slash is returned whole.
std::string program_name(const char* argv0) {
  const std::string_view path = argv0 != nullptr && argv0[0] != '\0' ? argv0 : "riddle-castle";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string window_usage(const std::string& program) {
  // As many spaces as the name has letters, so the second usage line starts under the first one's
  // options.
  const std::string pad(program.size(), ' ');
  return "usage: " + program +
         " [--fullscreen | --window] [--scale N] [--integer-scale | --any-scale]\n" + "       " +
         pad +
         " [--mute] [--data DIR] [--record FILE | --replay FILE]\n"
         "Plays in a window with the keyboard and sound. Alt+Enter switches full screen,\n"
         "Ctrl+F12 saves a screenshot in the pictures directory (else in the directory it\n"
         "was started in).\n"
         "  --fullscreen     start in full screen\n"
         "  --window         start in a window\n"
         "  --scale N        a window of 320N x 240N pixels (1 to 16); with --fullscreen,\n"
         "                   its size out of full screen\n"
         "  --integer-scale  the picture at the largest whole multiple of 320 x 240 that fits,\n"
         "                   the rest black\n"
         "  --any-scale      the picture as large as the window allows at 4:3\n"
         "  --mute           no sound\n"
         "  --data DIR       run with DIR as the current directory\n"
         "  --record FILE    write every key with its game time, as a script for\n"
         "                   riddle-castle-headless --script\n"
         "  --replay FILE    play the keys of such a script, then the keyboard's\n"
         "  --help, --version\n"
         "The window's size, position, full screen and scaling are kept for the next time in\n"
         "$XDG_CONFIG_HOME/riddle-castle (default ~/.config/riddle-castle).\n";
}

int parse_window_options(int argc, const char* const* argv, WindowOptions& o) {
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr);
  auto bad = [&](const std::string& what) {
    std::fprintf(stderr, "%s: %s (see --help)\n", program.c_str(), what.c_str());
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(window_usage(program).c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", program.c_str(), RIDDLE_CASTLE_VERSION);
      return 0;
    }
    if (arg == "--fullscreen" || arg == "--window") {
      o.full_screen = arg == "--fullscreen";
      continue;
    }
    if (arg == "--integer-scale" || arg == "--any-scale") {
      o.integer_scale = arg == "--integer-scale";
      continue;
    }
    if (arg == "--mute") {
      o.mute = true;
      continue;
    }
    // From here on an option takes a value: target is the string it goes to, and stays null for
    // --scale, which needs a number.
    std::string* target = nullptr;
    if (arg == "--data") target = &o.data;
    if (arg == "--record") target = &o.record;
    if (arg == "--replay") target = &o.replay;
    if (target == nullptr && arg != "--scale") return bad("unknown option " + std::string(arg));
    // The next argument is taken whatever it looks like: "--data --mute" names a directory
    // "--mute".
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return bad(std::string(arg) + " needs a value");
    const std::string value = argv[++i];
    if (target != nullptr) {
      *target = value;
      continue;
    }
    int scale = 0;
    for (char c : value) {
      // Anything but a digit, or a digit after the value has passed 16, gives 17, which no later
      // character can bring back into range: "170" goes 1, 17, 17. This also keeps a long number
      // from overflowing, while leading zeros do no harm.
      scale = c >= '0' && c <= '9' && scale <= kMaxScale ? scale * 10 + (c - '0') : kMaxScale + 1;
    }
    if (scale < 1 || scale > kMaxScale) return bad("--scale takes 1 to 16, not " + value);
    o.scale = scale;
  }
  // Checked after the loop so that the order of the two does not matter; empty means not given, as
  // empty values were refused above.
  if (!o.record.empty() && !o.replay.empty()) return bad("--record and --replay go apart");
  return -1;
}

}  // namespace pc
