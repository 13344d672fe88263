// riddle-castle-fli FILE [runner options]: plays an FLI animation on the screen with its frame
// delay, looping until a key. FILE alone plays in a window where the real-time host is built;
// with the runner's options after it, on the virtual host: shots come from `at MS shot NAME`,
// and `at MS key NAME` or --limit ends the loop; without --limit one pass is played.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/virtual/runner.h"
#include "lib/common.h"
#include "lib/fli.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/process.h"
#include "riddle_castle_version.h"
#ifdef RC_FLI_WINDOW
#include "hosts/sdl/sdl_host.h"
#endif

namespace {

constexpr std::uint16_t kGraphicsMode = 0x13;
constexpr std::uint16_t kTextMode = 3;
constexpr char kWithDelay = 'n';

std::uint8_t key_pressed() {
  return tessera::action_key() != 0 ? 1 : 0;
}

// On the virtual host without --limit nothing may ever press a key: one pass, then the end.
std::uint8_t key_pressed_or_one_pass() {
  const unsigned frames = tessera::fli_head[6] | tessera::fli_head[7] << 8;
  return key_pressed() != 0 || tessera::_frames >= frames ? 1 : 0;
}

// A file without a frame delay still shows each frame once, and the host gets its turn.
void after_frame() {
  const unsigned speed = tessera::fli_head[16] | tessera::fli_head[17] << 8;
  if (speed == 0) tessera::wait_write_dac();
}

void view(const std::string& animation, bool one_pass) {
  tessera::set_mode(kGraphicsMode);
  tessera::dp_palette();
  tessera::fix_palette();
  tessera::_page_number = 0;
  tessera::_second = after_frame;
  tessera::_stop = one_pass ? key_pressed_or_one_pass : key_pressed;
  const std::uint8_t result = tessera::fli_play(animation.c_str(), kWithDelay);
  tessera::_second = nullptr;
  tessera::_stop = nullptr;
  tessera::set_mode(kTextMode);
  if (result == tessera::kFliDone) return;
  const char* why = result == tessera::kFliNoFile   ? "cannot be opened"
                    : result == tessera::kFliNotFli ? "is not an FLI animation"
                                                    : "has a bad frame";
  pc::write_stdout((animation + " " + why + "\n").c_str());
  pc::exit_process(result);
}

constexpr const char* kUsage =
    "usage: riddle-castle-fli FILE [--data DIR] [--script FILE] [--shots DIR] [--wav FILE]\n"
    "                         [--trace FILE] [--limit SECONDS]\n"
    "Plays FILE, looping until a key: FILE alone in a window, with options on the virtual\n"
    "host (riddle-castle-headless --help describes them; `at MS shot NAME` and `at MS key\n"
    "NAME` act on the animation), where without --limit it plays one pass. Exit status 1,\n"
    "2, 3: FILE cannot be opened, is not an FLI animation, has a bad frame. Also --help,\n"
    "--version.\n";

}  // namespace

int main(int argc, char** argv) {
  // Asked for anywhere, the help is the viewer's own, not the runner's.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::string_view(argv[i]) == "--version") {
      std::printf("riddle-castle-fli %s\n", RIDDLE_CASTLE_VERSION);
      return 0;
    }
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argv[1][0] == '-') {
    std::fprintf(stderr, "riddle-castle-fli: unknown option %s (see --help)\n", argv[1]);
    return 2;
  }
  // The runner may change the current directory (--data) before the animation is opened.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(argv[1], error);
  const std::string animation = error ? argv[1] : path.string();
#ifdef RC_FLI_WINDOW
  if (argc == 2) return pc::run_sdl(1, argv, [&] { view(animation, false); });
#endif
  std::vector<const char*> args{argv[0]};
  bool one_pass = true;
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--limit") one_pass = false;
    args.push_back(argv[i]);
  }
  return pc::run_headless(static_cast<int>(args.size()), args.data(),
                          [&] { view(animation, one_pass); });
}
