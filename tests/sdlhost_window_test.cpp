// The window game's options, the window kept between runs, where the picture goes and the
// screenshot key, on SDL's window-less drivers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_options.h"
#include "hosts/sdl/window_renderer.h"
#include "hosts/sdl/window_state.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// Checks the window game from its command line to its last screen: option parsing, the window
// state as text and on disk, the placing of the picture, and whole runs on SDL's dummy drivers.
// The pure functions are driven by tables of cases. WindowTest opens a host directly, while
// WindowProgramTest goes through pc::run_sdl with an entry function that queues SDL events as the
// desktop would. Results are read back from the returned state, the files in a scratch directory
// and the captured standard error. Environment variables and the current directory belong to the
// whole process, so these tests share them.
struct OptionsCase {
  std::vector<const char*> args;
  int status;  // -1: go on
  // Compared only when status is -1; the refused cases leave it empty.
  pc::WindowOptions expected;
};

// When flags contradict each other the later one wins: --fullscreen followed by --window gives
// full_screen false. A refused scale may be out of range (0, 17), have text after the number (2x),
// have too many digits for a 64-bit integer, or be missing altogether.
TEST(WindowOptions, ParsedOrRefused) {
  const OptionsCase cases[] = {
      {{}, -1, {}},
      {{"--fullscreen", "--scale", "3", "--mute"},
       -1,
       {.full_screen = true, .scale = 3, .mute = true}},
      {{"--fullscreen", "--window", "--integer-scale"},
       -1,
       {.full_screen = false, .integer_scale = true}},
      {{"--data", "d", "--record", "r.txt"}, -1, {.data = "d", .record = "r.txt"}},
      {{"--any-scale", "--replay", "s"}, -1, {.integer_scale = false, .replay = "s"}},
      {{"--scale", "0"}, 2, {}},
      {{"--scale", "17"}, 2, {}},
      {{"--scale", "2x"}, 2, {}},
      {{"--scale", "99999999999999999999"}, 2, {}},
      {{"--scale"}, 2, {}},
      {{"--data", ""}, 2, {}},
      {{"--record", "a", "--replay", "b"}, 2, {}},
      {{"--full"}, 2, {}},
      {{"game.dat"}, 2, {}},
  };
  for (const OptionsCase& c : cases) {
    // The program name carries a directory here, yet a refusal must begin with the bare
    // "riddle-castle: ".
    std::vector<const char*> argv{"/usr/games/riddle-castle"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    // Fresh for each case, so that no option carries over from the one before.
    pc::WindowOptions o;
    testing::internal::CaptureStderr();
    EXPECT_EQ(pc::parse_window_options(int(argv.size()), argv.data(), o), c.status) << line;
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.status == 2) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(err.rfind("riddle-castle: ", 0), 0u) << line << err;
      continue;
    }
    EXPECT_EQ(err, "") << line;
    EXPECT_EQ(o.full_screen, c.expected.full_screen) << line;
    EXPECT_EQ(o.scale, c.expected.scale) << line;
    EXPECT_EQ(o.integer_scale, c.expected.integer_scale) << line;
    EXPECT_EQ(o.mute, c.expected.mute) << line;
    EXPECT_EQ(o.data, c.expected.data) << line;
    EXPECT_EQ(o.record, c.expected.record) << line;
    EXPECT_EQ(o.replay, c.expected.replay) << line;
  }
}

TEST(WindowOptions, TheUsageLineNamesEveryOption) {
  const std::string usage = pc::window_usage("riddle-castle");
  // Only the text before the description counts, so an option mentioned just in the explanation
  // fails. Were "\nPlays" absent, find would give npos and the whole text would be searched.
  const std::string line = usage.substr(0, usage.find("\nPlays"));
  for (const char* option :
       {"--fullscreen | --window", "--scale N", "--integer-scale | --any-scale", "--mute",
        "--data DIR", "--record FILE | --replay FILE"}) {
    EXPECT_NE(line.find(option), std::string::npos) << option << " in\n" << line;
  }
}

TEST(WindowState, RoundTripsAndIgnoresWhatMakesNoSense) {
  // A negative x is a valid place, so it must survive the trip through text.
  const pc::WindowState s{
      .width = 1280, .height = 960, .x = -20, .y = 40, .full_screen = true, .integer_scale = true};
  EXPECT_EQ(pc::parse_window_state(pc::format_window_state(s)), s);
  // The default state has to round-trip too, including a position that was never set.
  EXPECT_EQ(pc::parse_window_state(pc::format_window_state(pc::WindowState{})), pc::WindowState{});

  // Each line is wrong in its own way: a size too small, a position with one number, flags that
  // are not accepted values, a size too large, stray bytes, an unknown word. None may change a
  // default or stop the parsing.
  const pc::WindowState garbled = pc::parse_window_state(
      "size 100 50\nposition 10\nfullscreen 2\ninteger-scale yes\nsize 99999999 480\n"
      "\x01\xff size\nwhatever 1 2\n");
  EXPECT_EQ(garbled, pc::WindowState{});
  // A trailing space and a carriage return are tolerated after the size, and the last line needs
  // no newline.
  EXPECT_EQ(pc::parse_window_state("size 640 480 \r\nposition 5 6").width, 640);
  EXPECT_EQ(pc::parse_window_state("size 640 480 \r\nposition 5 6").y, 6);
}

TEST(WindowState, FollowsTheDesktopsConfigDirectory) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = config ? config : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(pc::window_state_path(), "/cfg/riddle-castle/window");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not a base directory: ~/.config instead
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(pc::window_state_path(), "/home/p/.config/riddle-castle/window");
  // An unset variable and an empty one are different states, so the pointer decides whether to set
  // or to unset.
  if (config)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// Without whole multiples, 1000x760 is limited by its width: 1000 * 3 / 4 = 750 high, and the 10
// rows left over put y at 5. With them, 760 / 240 gives 3, so the box is 960x720 with (1000 - 960)
// / 2 = 20 at the side and (760 - 720) / 2 = 20 above.
TEST(PictureBox, FourThreeOrWholeMultiplesCentred) {
  struct Case {
    int width, height;
    bool integer;
    SDL_Rect box;
  };
  const Case cases[] = {
      {640, 480, false, {0, 0, 640, 480}},
      {1000, 480, false, {180, 0, 640, 480}},  // bars left and right
      {640, 1000, false, {0, 260, 640, 480}},  // bars above and below
      {1000, 760, false, {0, 5, 1000, 750}},
      {1000, 760, true, {20, 20, 960, 720}},
      {1000, 700, true, {180, 110, 640, 480}},  // 3 x 240 does not fit 700 high
      {1920, 1080, true, {320, 60, 1280, 960}},
      {320, 240, true, {0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    // SDL_Rect is a plain C struct without an equality operator, so its fields are compared one by
    // one.
    const SDL_Rect b = pc::picture_box(c.width, c.height, c.integer);
    EXPECT_EQ(b.x, c.box.x) << c.width << "x" << c.height << " " << c.integer;
    EXPECT_EQ(b.y, c.box.y) << c.width << "x" << c.height << " " << c.integer;
    EXPECT_EQ(b.w, c.box.w) << c.width << "x" << c.height << " " << c.integer;
    EXPECT_EQ(b.h, c.box.h) << c.width << "x" << c.height << " " << c.integer;
  }
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // Opens and closes the window once, as a run of the game would.
  pc::WindowState run(pc::SdlHost::Options options) {
    // Overrides whatever the caller passed, so no run in this fixture asks for sound.
    options.audio = false;
    // The host is destroyed as this function returns, after window_state() has been read. Tests
    // that look at the state file afterwards rely on it having been written by then.
    pc::SdlHost host(options);
    std::string error;
    // An ASSERT needs a function returning void, so a failed open is only noted here and the run
    // goes on.
    EXPECT_TRUE(host.open(error)) << error;
    return host.window_state();
  }

  scratch::Dir dir_{"rc-window"};
  // Built from dir_, so it must stay declared after it. The directories in between do not exist at
  // first; a test that needs them before the host has run creates them itself.
  const std::string state_ = (dir_ / "config/riddle-castle/window").string();
};

TEST_F(WindowTest, KeptOnlyWhenItChanges) {
  // The scale counts in units of 320x240, so 2 gives 640x480.
  const pc::WindowState first = run({.scale = 2, .state_path = state_});
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 480);
  ASSERT_TRUE(fs::exists(state_));
  EXPECT_EQ(pc::load_window_state(state_), first);

  // Nothing changed: the file is left as it is.
  std::ofstream(state_, std::ios::app) << "# untouched\n";
  // No scale is given, so the size can come only from the file. The appended line is the witness:
  // any rewrite of the file would drop it.
  const pc::WindowState second = run({.state_path = state_});
  EXPECT_EQ(second, first);
  EXPECT_NE(scratch::read(state_).find("# untouched"), std::string::npos);

  // Now the mode and the scaling differ from what was kept, so the file must be written anew and
  // the appended line must go.
  const pc::WindowState third =
      run({.full_screen = true, .integer_scale = true, .state_path = state_});
  EXPECT_TRUE(third.full_screen);
  EXPECT_EQ(third.width, 640) << "the size out of full screen is kept";
  EXPECT_EQ(pc::load_window_state(state_), third);
  EXPECT_EQ(scratch::read(state_).find("# untouched"), std::string::npos);
}

TEST_F(WindowTest, AnExplicitScaleOpensAWindowWhateverModeWasKept) {
  // Leaves a file that says full screen, the starting point for the next run.
  EXPECT_TRUE(run({.full_screen = true, .state_path = state_}).full_screen);
  // Only the scale is given; that alone must overrule the kept full screen.
  const pc::WindowState scaled = run({.scale = 2, .state_path = state_});
  EXPECT_FALSE(scaled.full_screen);
  EXPECT_EQ(scaled.width, 640);
  EXPECT_EQ(scaled.height, 480);
  // Full screen asked for as well: the size is the one out of full screen.
  const pc::WindowState both = run({.full_screen = true, .scale = 3, .state_path = state_});
  EXPECT_TRUE(both.full_screen);
  EXPECT_EQ(both.width, 960);
}

// The dummy driver's display is 1024 x 768.
TEST_F(WindowTest, AKeptPlaceAndSizeAreBroughtOntoTheDisplay) {
  // SDL is started just to ask for the display's bounds and shut down again before the host starts
  // it for itself. The two size checks below guard the table, whose expected values hold only for
  // 1024x768.
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0) << SDL_GetError();
  SDL_Quit();
  ASSERT_EQ(display.w, 1024);
  ASSERT_EQ(display.h, 768);
  const struct {
    const char* kept;
    int width, height, x, y;  // x -1: centred
  } cases[] = {
      // Kept after --scale 16: larger than the display, so fitted (twice 320 x 240 leaves a
      // margin of 1024 x 768 free) and centred.
      {"size 5120 3840\nposition -1919 -1388\n", 640, 480, -1, -1},
      // Its middle on the display, its corner off it: moved in, its size kept.
      {"size 640 480\nposition 700 500\n", 640, 480, display.w - 640, display.h - 480},
      {"size 640 480\nposition -100 -20\n", 640, 480, 0, 0},
      {"size 800 600\nposition 10 20\n", 800, 600, 10, 20},
  };
  // The file is written again for each case, because the run before may have saved its corrected
  // state over it.
  for (const auto& c : cases) {
    fs::create_directories(fs::path(state_).parent_path());
    std::ofstream(state_) << c.kept;
    const pc::WindowState s = run({.state_path = state_});
    EXPECT_EQ(s.width, c.width) << c.kept;
    EXPECT_EQ(s.height, c.height) << c.kept;
    // The position is optional, so its presence is checked before it is dereferenced.
    ASSERT_TRUE(s.x && s.y) << c.kept;
    // A centred 640x480 window lands at (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. The
    // corner cases are moved to 1024 - 640 = 384 and 768 - 480 = 288, or to 0. As no expected
    // place is negative, -1 is free to mean centred.
    EXPECT_EQ(*s.x, c.x >= 0 ? c.x : (display.w - c.width) / 2) << c.kept;
    EXPECT_EQ(*s.y, c.y >= 0 ? c.y : (display.h - c.height) / 2) << c.kept;
  }
}

// A FIFO (or a device) in place of the settings file is neither waited on nor replaced.
TEST_F(WindowTest, ASettingsFileThatIsNoFileIsPassedOverWithoutBlocking) {
  fs::create_directories(fs::path(state_).parent_path());
  // Opening a FIFO to read normally waits until someone opens it to write, which would hang the
  // start of the game.
  ASSERT_EQ(mkfifo(state_.c_str(), 0644), 0);
  // The statement runs in a child process, so the alarm and the exit end only the child. Death by
  // the alarm's signal is not an exit with code 0 and so fails the test.
  EXPECT_EXIT(
      {
        alarm(20);  // a start that blocks is killed by the alarm, failing the test
        const pc::WindowState s = run({.scale = 2, .state_path = state_});
        struct stat st;
        const bool fifo = stat(state_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        std::_Exit(s.width == 640 && fifo ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // With the FIFO gone, the next run is free to create a regular state file.
  fs::remove(state_);
  // Nor is anything written through a link left under the name the state is written aside as.
  std::ofstream(dir_ / "precious") << "the player's\n";
  fs::create_symlink(dir_ / "precious", state_ + ".new");
  run({.scale = 3, .state_path = state_});
  EXPECT_EQ(scratch::read(dir_ / "precious"), "the player's\n");
  // 3 * 320 = 960 shows that the state was still saved, in spite of the link in the way.
  EXPECT_EQ(pc::load_window_state(state_).width, 960);
}

TEST_F(WindowTest, AnUnwritableConfigDirectoryNeverStopsTheGame) {
  // A regular file named config makes it impossible to create config/riddle-castle beneath it,
  // whatever the user's rights.
  std::ofstream(dir_ / "config") << "a file where the directory would be";
  const pc::WindowState s = run({.scale = 1, .state_path = state_});
  EXPECT_EQ(s.width, 320);
  EXPECT_FALSE(fs::exists(state_));
}

TEST_F(WindowTest, CtrlF12SavesAScreenshotAndStaysWithTheHost) {
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  setenv("HOME", dir_.string().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ / "config").string().c_str(), 1);
  fs::create_directories(dir_ / "config");
  fs::create_directories(dir_ / "shots");
  // $HOME is written literally, so the code that reads this file has to expand it.
  std::ofstream(dir_ / "config/user-dirs.dirs")
      << "# the desktop's own\nXDG_PICTURES_DIR=\"$HOME/shots\"\n";
  {
    // Lives in an inner scope, so that the machine and then the host are gone before the directory
    // is examined.
    pc::SdlHost host(pc::SdlHost::Options{.audio = false});
    std::string error;
    ASSERT_TRUE(host.open(error)) << error;
    pc::Machine machine(host);
    pc::bios_set_video_mode(0x13);
    // Both events are queued before the wait. The release must not take a second shot, which the
    // count of files checks below.
    for (SDL_EventType type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = SDL_SCANCODE_F12;
      e.key.keysym.mod = KMOD_LCTRL;
      SDL_PushEvent(&e);
    }
    testing::internal::CaptureStderr();
    // Queued events are handled while the host waits, so nothing happens to the key before this
    // call.
    host.wait(machine, machine.now() + pc::MachineTime::from_ms(30));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("screenshot saved as " + (dir_ / "shots").string() + "/riddle-castle-"),
              std::string::npos)
        << err;
    EXPECT_FALSE(pc::bios_key_waiting()) << "F12 went to the game";
  }
  int pngs = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "shots")) {
    EXPECT_EQ(entry.path().extension(), ".png");
    // A PNG file starts with a non-ASCII byte followed by these three letters.
    EXPECT_EQ(scratch::read(entry.path()).substr(1, 3), "PNG");
    ++pngs;
  }
  EXPECT_EQ(pngs, 1);
  setenv("HOME", saved_home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

// Runs a program in the window as its main would, with the settings, HOME and the pictures
// directory of the test's own.
class WindowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
      // The value is copied at once, since a later setenv may invalidate the pointer. nullopt
      // records that the variable was unset rather than empty.
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", (dir_ / "home").c_str(), 1);  // without a Pictures directory
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    fs::create_directories(dir_ / "home");
    start_ = fs::current_path();
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the process has left the scratch directory by the
    // time dir_ goes.
    fs::current_path(start_);
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  // Puts the program name and --mute in front of the test's own arguments. These are bare
  // pointers, so the caller's strings must outlive the call. The entry is a plain function
  // pointer, which is why the programs are free functions and not capturing lambdas.
  int run_sdl(std::vector<const char*> args, void (*entry)()) {
    args.insert(args.begin(), {"riddle-castle", "--mute"});
    testing::internal::CaptureStderr();
    const int status = pc::run_sdl(int(args.size()), args.data(), entry);
    // Kept in the fixture so that a failing check can print what the run said.
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }
  // Throws if the directory does not exist, and the order of the result is unspecified.
  static std::vector<fs::path> pngs(const fs::path& directory) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
      if (entry.path().extension() == ".png") found.push_back(entry.path());
    }
    return found;
  }
  // The width and height follow the 8-byte signature and the 4-byte length and 4-byte type of the
  // first chunk, so they start at bytes 16 and 20.
  static std::pair<int, int> png_size(const fs::path& png) {
    const std::string bytes = scratch::read(png);
    auto be32 = [&](std::size_t at) {
      int v = 0;
      // Big-endian: the bytes 0, 0, 1, 64 give 1 * 256 + 64 = 320. The cast keeps a byte above 127
      // from being sign-extended over the others, and at() throws if the file is too short.
      for (std::size_t i = at; i < at + 4; ++i) v = v << 8 | std::uint8_t(bytes.at(i));
      return v;
    };
    return {be32(16), be32(20)};
  }

  scratch::Dir dir_{"rc-window-program"};
  fs::path start_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::string err_;
};

// The event starts zeroed, so it is never marked as a repeat. SDL copies it into its queue, so the
// local may go out of scope.
void push_key(SDL_EventType type, SDL_Scancode code, Uint16 mod) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// Ctrl+F12 as the desktop sends it: Ctrl pressed first.
void push_ctrl_f12() {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_F12, KMOD_LCTRL);
  push_key(SDL_KEYUP, SDL_SCANCODE_F12, KMOD_LCTRL);
  push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
}

void shoot_the_picture() {
  pc::bios_set_video_mode(0x13);
  push_ctrl_f12();
  pc::delay(100);  // a few of the host's frames
}

TEST_F(WindowProgramTest, WithoutAPicturesDirectoryShotsGoWhereTheProgramWasStarted) {
  fs::create_directories(dir_ / "start");
  fs::create_directories(dir_ / "data");
  // Must come before the run, as the directory current at the start is the one the shot should go
  // to.
  fs::current_path(dir_ / "start");
  const std::string data = (dir_ / "data").string();
  EXPECT_EQ(run_sdl({"--data", data.c_str()}, shoot_the_picture), 0) << err_;
  EXPECT_NE(err_.find("screenshot saved as " + (dir_ / "start").string() + "/riddle-castle-"),
            std::string::npos)
      << err_;
  ASSERT_EQ(pngs(dir_ / "start").size(), 1u);
  // The shot has the 320x200 pixels of mode 13h, not the 4:3 shape of the window.
  EXPECT_EQ(png_size(pngs(dir_ / "start")[0]), std::pair(320, 200));
  EXPECT_TRUE(pngs(dir_ / "data").empty()) << "a shot among the game's data";
}

void returns_at_once() {}

TEST_F(WindowProgramTest, ARecordIsWrittenWhereTheProgramWasStartedNotInItsData) {
  fs::create_directories(dir_ / "start");
  fs::create_directories(dir_ / "data");
  fs::current_path(dir_ / "start");
  const std::string data = (dir_ / "data").string();
  // The record's name is relative on purpose: it would land in data if it were resolved against
  // that directory.
  EXPECT_EQ(run_sdl({"--data", data.c_str(), "--record", "session.txt"}, returns_at_once), 0)
      << err_;
  EXPECT_TRUE(fs::exists(dir_ / "start/session.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "data/session.txt"));
}

// Walks down the order of preference by removing one choice at a time: the environment's
// directory, then Pictures under HOME, then the fallback passed in.
TEST_F(WindowProgramTest, ThePicturesDirectoryOfTheEnvironmentComesFirst) {
  fs::create_directories(dir_ / "env-pictures");
  fs::create_directories(dir_ / "home/Pictures");
  setenv("XDG_PICTURES_DIR", (dir_ / "env-pictures").c_str(), 1);
  EXPECT_EQ(pc::pictures_directory("/start"), (dir_ / "env-pictures").string());
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(pc::pictures_directory("/start"), (dir_ / "home/Pictures").string());
  fs::remove(dir_ / "home/Pictures");
  EXPECT_EQ(pc::pictures_directory("/start"), "/start");
}

TEST(Screenshot, AShotThatCannotBeSavedSaysWhy) {
  // Two by two pixels of three bytes each; the contents do not matter, because the directory is
  // missing.
  const std::uint8_t rgb[3 * 4] = {};
  std::string error;
  EXPECT_EQ(pc::save_screenshot("/nonexistent/pictures", rgb, 2, 2, error), "");
  EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

// The program ends on a text screen, as the game's quit notice does.
void end_on_text() {
  pc::bios_set_video_mode(3);
  pc::write_stdout("the notice\n");
  pc::delay(50);
  // On the text screen the program left: the shot, then a key that closes the window.
  push_ctrl_f12();
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // a modifier alone is no key
  push_key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_NONE);
  pc::exit_process(1);
}

TEST_F(WindowProgramTest, CtrlF12OnTheTextScreenLeftAtTheEndSavesItAndKeepsTheWindow) {
  fs::create_directories(dir_ / "home/Pictures");
  // The notice goes to standard output as well as to the screen, so it is captured and compared.
  testing::internal::CaptureStdout();
  // A steady clock, so that a change of the system time cannot upset the limit below.
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(run_sdl({}, end_on_text), 1) << err_;
  const auto taken = std::chrono::steady_clock::now() - begun;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "the notice\n");
  EXPECT_LT(taken, std::chrono::seconds(8)) << "the key did not close the window";
  const std::vector<fs::path> shots = pngs(dir_ / "home/Pictures");
  ASSERT_EQ(shots.size(), 1u) << err_;
  // 80 columns of 8 pixels and 25 rows of 16 make 640x400.
  EXPECT_EQ(png_size(shots[0]), std::pair(640, 400));
}

TEST_F(WindowTest, TheTextScreenShowsAtLeast640x400AndTheWindowGoesBackAfter) {
  pc::SdlHost host(pc::SdlHost::Options{.audio = false, .scale = 1, .state_path = state_});
  std::string error;
  ASSERT_TRUE(host.open(error)) << error;
  pc::Machine machine(host);
  // Gives the host some machine time after each mode change to handle it before the sizes are
  // read.
  auto frames = [&] { host.wait(machine, machine.now() + pc::MachineTime::from_ms(60)); };
  pc::bios_set_video_mode(0x13);
  frames();
  EXPECT_EQ(host.window_box().width, 320);
  pc::bios_set_video_mode(3);
  pc::write_stdout("80 x 25 characters of 8 x 16\n");
  frames();
  // At scale 1 the window is only 320x240, too small for the text, so the host has to enlarge it
  // for this mode.
  const pc::SdlHost::Box text = host.picture_box();
  EXPECT_GE(text.width, 640);
  EXPECT_GE(text.height, 400) << "rows of the text screen lost";
  pc::bios_set_video_mode(0x13);
  frames();
  EXPECT_EQ(host.window_box().width, 320);
  EXPECT_EQ(host.window_box().height, 240);
  // The size to be saved must be the player's 320, untouched by the temporary enlargement.
  EXPECT_EQ(host.window_state().width, 320) << "the player's size is the one kept";
}

}  // namespace
