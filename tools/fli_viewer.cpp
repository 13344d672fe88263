// riddle-castle-fli FILE [runner options]: plays an FLI animation on the screen with its frame
// delay, looping until a key. FILE alone plays in a window where the real-time host is built;
// with the runner's options after it, on the virtual host: shots come from `at MS shot NAME`,
// and `at MS key NAME` or --limit ends the loop; without --limit one pass is played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
constexpr unsigned kFliMagic = 0xAF11;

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

// The exit statuses, one for each way to fail.
enum Status : int {
  kPlayed = 0,
  kCannotOpen = 1,
  kBadCommandLine = 2,
  kNotAnAnimation = 3,
  kBadFrame = 4,
  kNoDisplay = 5,
};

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
  // The file was checked before the machine started: what is left is a frame it cannot play, or
  // a file that changed meanwhile.
  const int status = result == tessera::kFliBadFrame ? kBadFrame
                     : result == tessera::kFliNotFli ? kNotAnAnimation
                                                     : kCannotOpen;
  if (status == kBadFrame) {
    std::fprintf(stderr,
                 "riddle-castle-fli: %s: frame %u is bad (no frame magic 0xF1FA, or a chunk of a "
                 "kind FLI does not have)\n",
                 animation.c_str(), tessera::_frames + 1u);
  } else {
    std::fprintf(stderr, "riddle-castle-fli: %s: %s\n", animation.c_str(),
                 status == kNotAnAnimation ? "not an FLI animation" : "cannot be opened");
  }
  pc::exit_process(status);
}

// Whether FILE can be played, told before a window or the virtual machine starts: kPlayed, or
// the status with a line on standard error that names the file and the reason.
int check_animation(const std::string& animation) {
  auto refuse = [&](int status, const std::string& why) {
    std::fprintf(stderr, "riddle-castle-fli: %s: %s\n", animation.c_str(), why.c_str());
    return status;
  };
  const int fd = open(animation.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(kCannotOpen, std::string("cannot be opened: ") + std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    close(fd);
    return refuse(kCannotOpen, directory ? "cannot be opened: it is a directory"
                                         : "cannot be opened: it is not a regular file");
  }
  std::uint8_t head[tessera::kFliHeaderBytes] = {};
  const ssize_t got = read(fd, head, sizeof head);
  const int read_error = errno;
  close(fd);
  if (got < 0)
    return refuse(kCannotOpen, std::string("cannot be read: ") + std::strerror(read_error));
  if ((head[4] | head[5] << 8) != kFliMagic) {
    return refuse(kNotAnAnimation, "not an FLI animation (no 0xAF11 at byte 4 of its header)");
  }
  return kPlayed;
}

constexpr const char* kUsage =
    "usage: riddle-castle-fli FILE [--data DIR] [--script FILE] [--shots DIR] [--wav FILE]\n"
    "                         [--trace FILE] [--limit SECONDS]\n"
    "Plays FILE, looping until a key: FILE alone in a window, with options on the virtual\n"
    "host (riddle-castle-headless --help describes them; `at MS shot NAME` and `at MS key\n"
    "NAME` act on the animation), where without --limit it plays one pass.\n"
    "Exit status: 1 FILE cannot be opened, 2 a bad command line, 3 FILE is not an FLI\n"
    "animation, 4 it has a bad frame, 5 no display for the window, 124 the --limit reached.\n"
    "Also --help, --version. Installed as tessera-fli, riddle-castle-fli a link to it.\n";

}  // namespace

int main(int argc, char** argv) {
  // Asked for anywhere, the help is the viewer's own, not the runner's.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::string_view(argv[i]) == "--version") {
      print_version(argv[0]);
      return 0;
    }
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kBadCommandLine;
  }
  if (argv[1][0] == '-') {
    std::fprintf(stderr, "riddle-castle-fli: unknown option %s (see --help)\n", argv[1]);
    return kBadCommandLine;
  }
  // The runner may change the current directory (--data) before the animation is opened.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(argv[1], error);
  const std::string animation = error ? argv[1] : path.string();
  if (const int status = check_animation(animation); status != kPlayed) return status;
#ifdef RC_FLI_WINDOW
  if (argc == 2) {
    return pc::run_sdl(1, argv, [&] { view(animation, false); },
                       {.advice = "with the runner's options it plays without one, e.g. "
                                  "riddle-castle-fli FILE --limit SECONDS",
                        .status = kNoDisplay});
  }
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
