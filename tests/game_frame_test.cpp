// The game's frame: start-up, both orderly ends with their statuses and texts, and the keys that
// the title menu discards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/vga.h"
#include "tests/support/game_fixture_data.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scratch.h"
#include "tests/support/shots.h"

namespace {

constexpr char kNotice[] = "Riddle Castle (c) The Riddle Castle developers\n";

class Frame : public MachineTest {
 protected:
  void TearDown() override {
    if (game::fp != nullptr) pc::text_close(game::fp);
    game::fp = nullptr;
    tessera::close_page();
  }
  // Index of the first trace line ending in what, or -1.
  int trace_index(const std::string& what) const {
    const std::vector<std::string> lines = trace_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].size() >= what.size() &&
          lines[i].compare(lines[i].size() - what.size(), what.size(), what) == 0) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

TEST_F(Frame, WithoutTheRiddleFileStartUpEndsWith255InTextMode) {
  EXPECT_EQ(run(game::set), 255);
  EXPECT_EQ(stdout_text(), "no!file not font!-pass.dat\n");
  EXPECT_EQ(machine().video_mode(), 3);
  const int graphics = trace_index("mode 0x13");
  ASSERT_GE(graphics, 0);
  EXPECT_GT(trace_index("mode 0x03"), graphics);
}

TEST_F(Frame, StartUpOpensTheRiddlesPagesAndPalette) {
  write_file("pass.dat", "");
  EXPECT_EQ(run(game::set), -1);
  EXPECT_NE(game::fp, nullptr);
  EXPECT_EQ(machine().video_mode(), 0x13);
  EXPECT_EQ(tessera::_last_page_number, 3);
  for (std::uint8_t p = 1; p <= 3; ++p) EXPECT_NE(tessera::page_pointer(p), pc::video_memory());
  EXPECT_EQ(std::memcmp(tessera::_palette, tessera::default_palette, tessera::kPaletteBytes), 0);
  EXPECT_EQ(std::memcmp(dac(), tessera::default_palette, tessera::kPaletteBytes), 0);
  EXPECT_TRUE(stdout_text().empty());
}

TEST_F(Frame, TwoInTheMenuShutsDownWithTheNotice) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  type_on_wait({"2"});
  EXPECT_EQ(run(game::menu), 1);
  EXPECT_EQ(stdout_text(), kNotice);
  EXPECT_EQ(game::fp, nullptr);
  EXPECT_EQ(tessera::_last_page_number, 0);
  EXPECT_EQ(machine().video_mode(), 3);
}

// 50 steps to black between the key and text mode, each a wait of 50 ms and then of the next
// retrace: 4 frames of 1/70 s. A step before the end every colour is within two levels of black
// (truncated toward the start), still in the 256-colour mode.
TEST_F(Frame, TwoInTheMenuFadesToBlackBeforeTextMode) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  std::uint64_t key_us = 0;
  bool nearly_black = false;
  host().on_key_wait([&](pc::Machine& m) {
    key_us = now_us();
    at_ms(now_ms() + 2830, [&] {
      nearly_black = machine().video_mode() == 0x13;
      for (int i = 0; i < tessera::kPaletteBytes; ++i) nearly_black &= dac()[i] <= 2;
    });
    m.type(key("2"));
    return true;
  });
  EXPECT_EQ(run(game::menu), 1);
  std::uint64_t text_us = 0;
  for (const std::string& line : trace_lines()) {
    if (line.ends_with(" mode 0x03")) text_us = std::stoull(line);
  }
  EXPECT_NEAR(static_cast<double>(text_us - key_us), 50 * 4 * 1e6 / 70, 15000.0);
  EXPECT_TRUE(nearly_black);
}

TEST_F(Frame, AnyOtherKeyReturnsFromTheMenu) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  for (const char* key : {"Enter", "3", "Esc", "Left"}) {
    type_on_wait({key});
    EXPECT_EQ(run(game::menu), -1) << key;
  }
  EXPECT_NE(game::fp, nullptr);
}

// The keypad's 2 is a 2 with Num Lock on (as at power-on), the cursor key Down with it off.
TEST_F(Frame, KeypadTwoQuitsWithNumLockOnAndSetsOutWithItOff) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  const pc::Key keypad_2{0x50}, num_lock{0x45};
  host().on_key_wait([&](pc::Machine& m) {
    m.type(num_lock);
    m.type(keypad_2);
    return true;
  });
  EXPECT_EQ(run(game::menu), -1);
  host().on_key_wait([&](pc::Machine& m) {
    m.type(num_lock);
    m.type(keypad_2);
    return true;
  });
  EXPECT_EQ(run(game::menu), 1);
  EXPECT_EQ(stdout_text(), kNotice);
}

TEST_F(Frame, KeysTypedDuringTheMenusFadeInAreDiscarded) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  const std::uint64_t start = now_ms();
  at_ms(start + 300, [this] { type("2"); });
  at_ms(start + 2000, [this] { type("2"); });
  type_on_wait({"Enter"});
  EXPECT_EQ(run(game::menu), -1);
  EXPECT_GE(now_ms() - start, 2500u);  // 50 steps of 50 ms
}

TEST_F(Frame, KeysTypedDuringTheLogoAreDiscardedByTheMenu) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  const std::uint64_t start = now_ms();
  at_ms(start + 100, [this] { type("2"); });
  at_ms(start + 3000, [this] { type("1"); });
  EXPECT_EQ(run(game::mark), -1);
  // 64 steps of 25 ms, 2600 ms, 34 steps of 25 ms.
  EXPECT_GE(now_ms() - start, 5050u);
  type_on_wait({"Space"});
  EXPECT_EQ(run(game::menu), -1);
}

TEST_F(Frame, MainQuitsFromTheFirstMenuWithStatus1) {
  write_file("pass.dat", "");
  type_on_wait({"2"});
  EXPECT_EQ(run(game::main), 1);
  EXPECT_EQ(stdout_text(), kNotice);
  const int graphics = trace_index("mode 0x13");
  ASSERT_GE(graphics, 0);
  EXPECT_GT(trace_index("mode 0x03"), graphics);
  EXPECT_EQ(machine().heap_used(), 0u);
}

TEST_F(Frame, QuitQuestionAnsweredNoGoesBackAtOnce) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  const std::uint64_t start = now_ms();
  type_on_wait({"Enter"});  // the question starts on no
  EXPECT_EQ(run(game::ex), -1);
  EXPECT_LT(now_ms() - start, 2500u);  // no menu fade-in
  EXPECT_EQ(host().key_waits_left(), 0u);
}

TEST_F(Frame, QuitQuestionAnsweredYesShowsTheMenu) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  type_on_wait({"Left", "Enter", "Space"});
  const std::uint64_t start = now_ms();
  EXPECT_EQ(run(game::ex), -1);  // the menu returns for Space, and so does ex
  EXPECT_GE(now_ms() - start, 2500u);
  type_on_wait({"Left", "Enter", "2"});
  EXPECT_EQ(run(game::ex), 1);
  EXPECT_EQ(stdout_text(), kNotice);
}

// The same paths through the headless runner, with its scripts, trace and exit statuses.
class FrameUnderRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_ = std::filesystem::path(RC_BINARY_DIR) / "riddle-castle-headless";
    if (!std::filesystem::exists(runner_)) GTEST_SKIP() << "no " << runner_;
    std::filesystem::create_directory(dir_ / "data");
  }
  std::string read(const std::string& name) const { return scratch::read(dir_ / name); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs the game on the data directory with the script; its exit status.
  int run(const std::string& script) {
    write("script.txt", script);
    const std::string d = dir_.string();
    const int status = scratch::run(runner_.string() + " --data " + d + "/data --script " + d +
                                        "/script.txt --trace " + d + "/trace.txt --limit 120",
                                    dir_ / "out", dir_ / "err");
    out = read("out");
    trace = read("trace.txt");
    return status;
  }
  bool graphics_then_text() const {
    const std::size_t graphics = trace.find(" mode 0x13\n");
    return graphics != std::string::npos &&
           trace.find(" mode 0x03\n", graphics) != std::string::npos;
  }

  std::filesystem::path runner_;
  scratch::Dir dir_{"rc-frame"};
  std::string out, trace;
};

TEST_F(FrameUnderRunner, TwoInTheMenuPrintsTheNoticeAndExitsWithOne) {
  write("data/pass.dat", "");
  EXPECT_EQ(run("key 2\n"), 1) << read("err");
  EXPECT_EQ(out, kNotice);
  EXPECT_TRUE(graphics_then_text()) << trace;
}

TEST_F(FrameUnderRunner, WithoutTheRiddleFileExitsWith255) {
  EXPECT_EQ(run("key 2\n"), 255) << read("err");
  EXPECT_EQ(out, "no!file not font!-pass.dat\n");
  EXPECT_TRUE(graphics_then_text()) << trace;
}

// A 2 typed during the logo (which ends after about 5050 ms) and one during the menu's fade-in
// (2500 ms from then) are both discarded: Enter starts the adventure instead of quitting.
TEST_F(FrameUnderRunner, KeysTypedDuringTheLogoAndTheFadeInAreDiscarded) {
  write("data/pass.dat", "");
  const int status = run("at 500 key 2\nat 6000 key 2\nkey Enter\n");
  EXPECT_NE(status, 1) << read("err");
  EXPECT_EQ(out.find("developers"), std::string::npos) << out;
}

// True when every pixel of the shot shows that colour.
bool all_shown(const std::vector<std::uint8_t>& shot, const std::array<std::uint8_t, 3>& rgb) {
  if (shot.size() != 320u * 200 * 3) return false;
  for (std::size_t i = 0; i < shot.size(); ++i) {
    if (shot[i] != rgb[i % 3]) return false;
  }
  return true;
}

// The logo (faded in over 64 steps of 25 ms, then shown for 2600 ms) and the menu (50 steps of
// 50 ms before it waits) in the runner's shots: part-way through the fades darker, after them
// in their own colours.
TEST_F(FrameUnderRunner, ShotsShowTheLogoAndTheMenuAfterTheirFadeIns) {
  fixture::write_game_data((dir_ / "data").string(), "");
  std::filesystem::create_directory(dir_ / "shots");
  write("script.txt",
        "at 800 shot logo_fading\nat 3000 shot logo\nat 6300 shot menu_fading\n"
        "shot menu\nkey 2\n");
  const std::string d = dir_.string();
  const std::string command = runner_.string() + " --data " + d + "/data --script " + d +
                              "/script.txt --shots " + d + "/shots >" + d + "/out 2>" + d + "/err";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << read("err");

  const auto logo = shots::read((dir_ / "shots" / "logo.png").string());
  const auto menu = shots::read((dir_ / "shots" / "menu.png").string());
  EXPECT_TRUE(all_shown(logo, shots::shown(fixture::kLogoColour)));
  EXPECT_TRUE(all_shown(menu, shots::shown(fixture::kMenuColour)));
  const struct {
    const char* name;
    std::uint8_t colour;
  } fading[] = {{"logo_fading", fixture::kLogoColour}, {"menu_fading", fixture::kMenuColour}};
  for (const auto& f : fading) {
    SCOPED_TRACE(f.name);
    const auto shot = shots::read((dir_ / "shots" / (std::string(f.name) + ".png")).string());
    ASSERT_EQ(shot.size(), 320u * 200 * 3);
    const auto full = shots::shown(f.colour);
    EXPECT_LT(shot[0] + shot[1] + shot[2], full[0] + full[1] + full[2]);
    EXPECT_TRUE(all_shown(shot, {shot[0], shot[1], shot[2]}));
  }
}

}  // namespace
