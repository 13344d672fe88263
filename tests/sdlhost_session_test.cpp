// A session in the window recorded, then replayed by the headless runner to the same end: the
// same trace, the same shots, the same exit status and game time. The keys are pushed as the
// desktop's events at chosen machine times on SDL's window-less drivers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/session_replay.h"
#include "hosts/shared/script.h"
#include "hosts/shared/session_record.h"
#include "hosts/virtual/runner.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "tests/support/scratch.h"
#include "tests/support/shots.h"

namespace fs = std::filesystem;

namespace {

// Reads keys until q; each key's character and the tick count it came at set a tone and a
// pixel, so that a key a microsecond late or early changes the trace or the shots.
void key_tones() {
  pc::bios_set_video_mode(0x13);
  for (int n = 0;; ++n) {
    const std::uint16_t key = pc::bios_read_key();
    const unsigned ticks = pc::bda_read32(pc::bda::kTicks);
    pc::sound(200 + (key & 0xFF) * 3 + ticks % 50);
    pc::delay(15);
    pc::nosound();
    pc::video_memory()[n * 7 % 64000] = std::uint8_t(key >> 8 ^ ticks);
    if ((key & 0xFF) == 'q') {
      pc::bios_set_video_mode(3);
      pc::write_stdout("bye\n");
      pc::exit_process(n + 1);
    }
  }
}

struct Push {
  std::uint64_t ms;
  SDL_EventType type;
  SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
  Uint16 mod = KMOD_NONE;
  Uint8 repeat = 0;
};

struct Session {
  int status = 0;
  std::uint64_t end_ms = 0;  // game time at the end
  std::vector<std::string> trace;
  std::vector<std::vector<std::uint8_t>> shots;  // at shot_ms, in order
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Plays key_tones in the window with the events pushed at their times, recording it.
  Session play_in_window(const std::vector<Push>& pushes) {
    Session s;
    pc::SdlHost host(pc::SdlHost::Options{.audio = false});
    std::string error;
    EXPECT_TRUE(host.open(error)) << error;
    pc::SessionRecord record;
    EXPECT_TRUE(record.open(record_path()));
    host.record_to(&record);
    host.trace_sink = [&s](const pc::TraceEvent& e) {
      s.trace.push_back(std::to_string(e.time.us()) + " " + pc::format_trace(e));
    };
    pc::Machine machine(host, pc::MachineOptions{.typematic = false});
    for (const Push& p : pushes) {
      machine.schedule(pc::MachineTime::from_ms(p.ms), [p] {
        SDL_Event e{};
        e.type = p.type;
        if (p.type == SDL_KEYDOWN || p.type == SDL_KEYUP) {
          e.key.state = p.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
          e.key.repeat = p.repeat;
          e.key.keysym.scancode = p.code;
          e.key.keysym.mod = p.mod;
        }
        SDL_PushEvent(&e);
      });
    }
    for (std::uint64_t ms : shot_ms_) {
      machine.schedule(pc::MachineTime::from_ms(ms), [&machine, &s] {
        std::vector<std::uint8_t> rgb(std::size_t(machine.screen_width()) *
                                      machine.screen_height() * 3);
        machine.render_screen(rgb.data());
        s.shots.push_back(std::move(rgb));
      });
    }
    try {
      key_tones();
    } catch (const pc::ProcessExit& e) {
      s.status = e.status;
    }
    s.end_ms = machine.now().ms();
    EXPECT_TRUE(record.finish());
    return s;
  }

  // Replays the record, with the same shots, on the headless runner.
  Session replay_headless() {
    std::string script = scratch::read(record_path());
    for (std::size_t i = 0; i < shot_ms_.size(); ++i) {
      script += "at " + std::to_string(shot_ms_[i]) + " shot s" + std::to_string(i) + "\n";
    }
    std::ofstream(dir_ / "replay.txt") << script;
    const std::string trace = (dir_ / "trace.txt").string();
    const std::string replay = (dir_ / "replay.txt").string();
    const std::string shots = (dir_ / "shots").string();
    const char* argv[] = {"riddle-castle-headless",
                          "--script",
                          replay.c_str(),
                          "--trace",
                          trace.c_str(),
                          "--shots",
                          shots.c_str()};
    Session s;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    s.status = pc::run_headless(7, argv, key_tones);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::size_t at = err.rfind("game time: ");
    EXPECT_NE(at, std::string::npos) << err;
    if (at != std::string::npos) s.end_ms = std::stoull(err.substr(at + 11));
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) s.trace.push_back(line);
    for (std::size_t i = 0; i < shot_ms_.size(); ++i) {
      s.shots.push_back(shots::read(shots + "/s" + std::to_string(i) + ".png"));
    }
    return s;
  }

  std::string record_path() const { return (dir_ / "session.txt").string(); }

  scratch::Dir dir_{"rc-session"};
  std::vector<std::uint64_t> shot_ms_{250, 640, 1100};
};

TEST_F(SessionTest, ARecordedSessionReplaysHeadlessToTheSameEnd) {
  const std::vector<Push> pushes = {
      {100, SDL_KEYDOWN, SDL_SCANCODE_A},
      {130, SDL_KEYUP, SDL_SCANCODE_A},
      // Shift held around a letter; Caps Lock on the desktop before the window saw it.
      {200, SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT},
      {215, SDL_KEYDOWN, SDL_SCANCODE_B, KMOD_LSHIFT},
      {230, SDL_KEYUP, SDL_SCANCODE_B, KMOD_LSHIFT},
      {240, SDL_KEYUP, SDL_SCANCODE_LSHIFT},
      {300, SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_CAPS},
      {310, SDL_KEYUP, SDL_SCANCODE_C, KMOD_CAPS},
      // A key held with the desktop's repeats, and two keys in one frame.
      {400, SDL_KEYDOWN, SDL_SCANCODE_LEFT},
      {900, SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1},
      {950, SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1},
      {980, SDL_KEYUP, SDL_SCANCODE_LEFT},
      {1000, SDL_KEYDOWN, SDL_SCANCODE_1},
      {1000, SDL_KEYDOWN, SDL_SCANCODE_2},
      {1001, SDL_KEYUP, SDL_SCANCODE_1},
      {1001, SDL_KEYUP, SDL_SCANCODE_2},
      // The host's own keys reach neither the program nor the record.
      {1050, SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT},
      {1060, SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT},
      {1200, SDL_KEYDOWN, SDL_SCANCODE_Q},
      {1210, SDL_KEYUP, SDL_SCANCODE_Q},
  };
  const Session window = play_in_window(pushes);
  const std::string record = scratch::read(record_path());
  EXPECT_NE(record.find(" down Left\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" up LeftShift\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" down CapsLock\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("Enter"), std::string::npos) << record;
  EXPECT_EQ(window.status, 9) << "a, B, C, Left three times, 1, 2, q";

  const Session headless = replay_headless();
  EXPECT_EQ(headless.status, window.status);
  EXPECT_EQ(headless.end_ms, window.end_ms);
  EXPECT_EQ(headless.trace, window.trace);
  ASSERT_EQ(headless.shots.size(), window.shots.size());
  for (std::size_t i = 0; i < window.shots.size(); ++i) {
    EXPECT_TRUE(headless.shots[i] == window.shots[i]) << "shot at " << shot_ms_[i] << " ms";
  }
}

TEST_F(SessionTest, ClosingTheWindowIsRecordedAndEndsTheReplayThere) {
  const Session window = play_in_window(
      {{100, SDL_KEYDOWN, SDL_SCANCODE_X}, {120, SDL_KEYUP, SDL_SCANCODE_X}, {700, SDL_QUIT}});
  EXPECT_EQ(window.status, 0);
  EXPECT_NE(scratch::read(record_path()).find(" close\n"), std::string::npos);
  shot_ms_ = {250, 640};
  const Session headless = replay_headless();
  EXPECT_EQ(headless.status, 0);
  EXPECT_EQ(headless.end_ms, window.end_ms) << scratch::read(record_path());
  EXPECT_EQ(headless.trace, window.trace);
}

TEST(SessionReplay, OnlyARegularFileIsReplayed) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"/", "cannot replay /: it is a directory"},
      {"/dev/null", "cannot replay /dev/null: it is not a regular file"},
      {"/nonexistent/replay.txt", "cannot read /nonexistent/replay.txt: "},
  };
  for (const auto& c : cases) {
    pc::SessionReplay replay;
    std::string error;
    EXPECT_FALSE(replay.load(c.path, error)) << c.path;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    // The window game says so and ends before it opens a window.
    const char* argv[] = {"riddle-castle", "--mute", "--replay", c.path};
    testing::internal::CaptureStderr();
    EXPECT_EQ(pc::run_sdl(4, argv, [] { FAIL() << "the program ran"; }), 2) << c.path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("riddle-castle: ") + error + "\n");
  }
}

// The replay's key, then the player's from the desktop: the replay is over once its last key
// has reached the machine, and the keyboard is the player's again.
void replayed_then_typed() {
  const std::uint16_t replayed = pc::bios_read_key();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_Q;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  for (int waited = 0; waited < 2000 && !pc::bios_key_waiting(); waited += 20) pc::delay(20);
  const std::uint16_t typed = pc::bios_key_waiting() ? pc::bios_read_key() : 0;
  pc::exit_process(replayed == 0x1E61 && typed == 0x1071 ? 7 : 9);
}

TEST_F(SessionTest, AReplayThatRunsOutHandsTheKeyboardBackAndSaysSo) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = config ? config : "";
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  std::ofstream(dir_ / "replay.txt") << "at 100 key a\n";
  const std::string replay = (dir_ / "replay.txt").string();
  const char* argv[] = {"riddle-castle", "--mute", "--replay", replay.c_str()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc::run_sdl(4, argv, replayed_then_typed), 7) << "the player's q went unread";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "riddle-castle: the replay of " + replay +
                     " is over; the keys are the keyboard's again\n");
  if (config)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(SessionTimes, NameWholeMicrosecondsExactly) {
  for (std::uint64_t clocks : {0ull, 1ull, 2ull, 1193181ull, 1193182ull, 123456789ull}) {
    const pc::MachineTime t = pc::whole_microsecond_at(pc::MachineTime{clocks});
    EXPECT_GE(t.clocks, clocks);
    EXPECT_LT(t.clocks - clocks, 2u);
    // The name read back by the runner is the same clock.
    const std::string name = pc::script_time(t);
    std::vector<pc::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(pc::parse_script("at " + name + " down a\n", commands, error)) << error;
    EXPECT_EQ(commands[0].time(), t) << name;
  }
  EXPECT_EQ(pc::script_time(pc::MachineTime::from_us(12345678)), "12345.678");
  EXPECT_EQ(pc::script_time(pc::MachineTime::from_us(5)), "0.005");
}

}  // namespace
