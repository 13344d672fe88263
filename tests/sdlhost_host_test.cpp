// The real-time host on SDL's window-less drivers: keys reach the BIOS by the next frame, closing
// the window ends the program, the picture is presented while it changes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace {

constexpr pc::MachineTime kFrame = pc::MachineTime::from_us(1000000 / 70 + 1);

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(host_.open(error)) << error;
    machine_ = std::make_unique<pc::Machine>(host_);
  }
  void TearDown() override { machine_.reset(); }

  static void push_key(SDL_EventType type, SDL_Scancode code, Uint16 mod = KMOD_NONE,
                       Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void wait(pc::MachineTime d) { host_.wait(*machine_, machine_->now() + d); }
  // The desktop's events are read on the host's own frame boundaries, which a wait of one frame
  // in machine time can end a hair before: two frames always hold one.
  void wait_for_the_desktop() { wait(kFrame + kFrame); }
  // A change is presented at the host's next frame; on a loaded machine a wait can end before
  // the host's thread gets there, so a few frames are given before the count is checked.
  void wait_for_a_frame_after(std::uint64_t presented) {
    for (int i = 0; i < 10 && host_.frames_presented() == presented; ++i) wait(kFrame + kFrame);
  }

  pc::SdlHost host_{pc::SdlHost::Options{.audio = false}};
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(SdlHostTest, KeyPressReachesTheBiosByTheHostsNextFrame) {
  wait(kFrame);  // the host is under way
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  push_key(SDL_KEYUP, SDL_SCANCODE_RETURN);
  wait_for_the_desktop();
  ASSERT_TRUE(pc::bios_key_waiting());
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
}

TEST_F(SdlHostTest, BlockingKeyReadWakesForTheKey) {
  // Should the host never hand the key over, Esc arrives instead and the check fails.
  machine_->schedule(machine_->now() + pc::MachineTime::from_ms(2000),
                     [this] { machine_->type(pc::keys::esc); });
  push_key(SDL_KEYDOWN, SDL_SCANCODE_2);
  EXPECT_EQ(pc::bios_read_key(), 0x0332);
  EXPECT_LT(machine_->now(), pc::MachineTime::from_ms(2000));
}

TEST_F(SdlHostTest, DesktopRepeatsAndCapsLockReachTheBios) {
  wait(kFrame);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_CAPS);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_CAPS, 1);
  push_key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_CAPS);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_B);  // Caps Lock went off meanwhile
  wait_for_the_desktop();
  EXPECT_EQ(pc::bios_read_key(), 0x1E41);
  EXPECT_EQ(pc::bios_read_key(), 0x1E41);
  EXPECT_EQ(pc::bios_read_key(), 0x3062);
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(SdlHostTest, TheBiosNumLockFollowsTheDesktops) {
  wait(kFrame);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_4, KMOD_NUM);  // on, as the BIOS starts
  push_key(SDL_KEYUP, SDL_SCANCODE_KP_4, KMOD_NUM);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_4);  // turned off while another window had the keyboard
  push_key(SDL_KEYUP, SDL_SCANCODE_KP_4);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_NUMLOCKCLEAR);  // and on again in this window
  push_key(SDL_KEYUP, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_6, KMOD_NUM);
  wait_for_the_desktop();
  EXPECT_EQ(pc::bios_read_key(), 0x4B34);
  EXPECT_EQ(pc::bios_read_key(), 0x4B00);
  EXPECT_EQ(pc::bios_read_key(), 0x4D36);
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(SdlHostTest, AltEnterTogglesFullScreenAndStaysWithTheHost) {
  wait(kFrame);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
  wait_for_the_desktop();
  EXPECT_TRUE(host_.full_screen());
  EXPECT_FALSE(pc::bios_key_waiting());
  push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, KMOD_RALT);
  wait_for_the_desktop();
  EXPECT_FALSE(host_.full_screen());
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(SdlHostTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  try {
    wait(pc::MachineTime::from_ms(1000));
    FAIL() << "the wait went on";
  } catch (const pc::ProcessExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_LT(machine_->now(), pc::MachineTime::from_ms(1000));
}

TEST_F(SdlHostTest, PresentsWhileTheScreenChangesOnly) {
  pc::bios_set_video_mode(0x13);
  wait(kFrame + kFrame);
  const std::uint64_t shown = host_.frames_presented();
  wait(kFrame + kFrame + kFrame);
  EXPECT_EQ(host_.frames_presented(), shown) << "nothing changed";
  pc::video_memory()[160 + 100 * 320] = 15;
  wait_for_a_frame_after(shown);
  EXPECT_GT(host_.frames_presented(), shown);
  const std::uint64_t drawn = host_.frames_presented();
  pc::outportb(0x3C8, 15);
  for (int i = 0; i < 3; ++i) pc::outportb(0x3C9, 20);
  wait_for_a_frame_after(drawn);
  EXPECT_GT(host_.frames_presented(), drawn) << "a colour changed";
}

void never_runs() {}

// SDL's console driver opens the DRM card that SDL_KMSDRM_DEVICE_INDEX names: one past the
// machine's cards is none, so that a machine with a console runs this test as one without.
std::string no_drm_card() {
  int index = 0;
  struct stat st;
  while (stat(("/dev/dri/card" + std::to_string(index)).c_str(), &st) == 0) ++index;
  return std::to_string(index);
}

TEST(SdlHostDisplay, NoDisplaySaysSoWithTheProgramsOwnAdviceAndStatus) {
  const std::string card = no_drm_card();
  auto without_display = [&card] {
    setenv("SDL_KMSDRM_DEVICE_INDEX", card.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");  // where a Wayland desktop's socket would be found
  };
  EXPECT_EXIT(
      {
        without_display();
        const char* argv[] = {"my-game"};
        std::exit(pc::run_sdl(1, argv, never_runs));
      },
      ::testing::ExitedWithCode(2), "^my-game: no display to open a window on \\([^)]*\\)\n$");
  EXPECT_EXIT(
      {
        without_display();
        const char* argv[] = {"riddle-castle-fli"};
        std::exit(pc::run_sdl(1, argv, never_runs, {.advice = "try --limit", .status = 5}));
      },
      ::testing::ExitedWithCode(5), "no display.*\\); try --limit\n$");
}

}  // namespace
