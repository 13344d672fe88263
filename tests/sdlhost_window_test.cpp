// The window game's options, the window kept between runs, where the picture goes and the
// screenshot key, on SDL's window-less drivers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_options.h"
#include "hosts/sdl/window_renderer.h"
#include "hosts/sdl/window_state.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

struct OptionsCase {
  std::vector<const char*> args;
  int status;  // -1: go on
  pc::WindowOptions expected;
};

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
    std::vector<const char*> argv{"/usr/games/riddle-castle"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    pc::WindowOptions o;
    testing::internal::CaptureStderr();
    EXPECT_EQ(pc::parse_window_options(int(argv.size()), argv.data(), o), c.status) << line;
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.status == 2) {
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

TEST(WindowState, RoundTripsAndIgnoresWhatMakesNoSense) {
  const pc::WindowState s{
      .width = 1280, .height = 960, .x = -20, .y = 40, .full_screen = true, .integer_scale = true};
  EXPECT_EQ(pc::parse_window_state(pc::format_window_state(s)), s);
  EXPECT_EQ(pc::parse_window_state(pc::format_window_state(pc::WindowState{})), pc::WindowState{});

  const pc::WindowState garbled = pc::parse_window_state(
      "size 100 50\nposition 10\nfullscreen 2\ninteger-scale yes\nsize 99999999 480\n"
      "\x01\xff size\nwhatever 1 2\n");
  EXPECT_EQ(garbled, pc::WindowState{});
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
  if (config)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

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
    options.audio = false;
    pc::SdlHost host(options);
    std::string error;
    EXPECT_TRUE(host.open(error)) << error;
    return host.window_state();
  }

  scratch::Dir dir_{"rc-window"};
  const std::string state_ = (dir_ / "config/riddle-castle/window").string();
};

TEST_F(WindowTest, KeptOnlyWhenItChanges) {
  const pc::WindowState first = run({.scale = 2, .state_path = state_});
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 480);
  ASSERT_TRUE(fs::exists(state_));
  EXPECT_EQ(pc::load_window_state(state_), first);

  // Nothing changed: the file is left as it is.
  std::ofstream(state_, std::ios::app) << "# untouched\n";
  const pc::WindowState second = run({.state_path = state_});
  EXPECT_EQ(second, first);
  EXPECT_NE(scratch::read(state_).find("# untouched"), std::string::npos);

  const pc::WindowState third =
      run({.full_screen = true, .integer_scale = true, .state_path = state_});
  EXPECT_TRUE(third.full_screen);
  EXPECT_EQ(third.width, 640) << "the size out of full screen is kept";
  EXPECT_EQ(pc::load_window_state(state_), third);
  EXPECT_EQ(scratch::read(state_).find("# untouched"), std::string::npos);
}

TEST_F(WindowTest, AnUnwritableConfigDirectoryNeverStopsTheGame) {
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
  std::ofstream(dir_ / "config/user-dirs.dirs")
      << "# the desktop's own\nXDG_PICTURES_DIR=\"$HOME/shots\"\n";
  {
    pc::SdlHost host(pc::SdlHost::Options{.audio = false});
    std::string error;
    ASSERT_TRUE(host.open(error)) << error;
    pc::Machine machine(host);
    pc::bios_set_video_mode(0x13);
    for (SDL_EventType type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = SDL_SCANCODE_F12;
      e.key.keysym.mod = KMOD_LCTRL;
      SDL_PushEvent(&e);
    }
    testing::internal::CaptureStderr();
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
    EXPECT_EQ(scratch::read(entry.path()).substr(1, 3), "PNG");
    ++pngs;
  }
  EXPECT_EQ(pngs, 1);
  setenv("HOME", saved_home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
