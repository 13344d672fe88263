// The game's frame: start-up, both orderly ends with their statuses and texts, and the keys that
// the title menu discards.
#include <gtest/gtest.h>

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
#include "tests/support/headless_run.h"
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

// The program's orderly ends on the machine: each in text mode after the 256-colour one, with
// its status and text. Quitting closes the riddle file and the pages; start-up without its
// riddle file leaves its pages to the program's end.
struct End {
  const char* name;
  bool riddle_file;
  void (*program)();
  int status;
  const char* text;
  bool closes_pages;
  friend void PrintTo(const End& e, std::ostream* os) { *os << e.name; }
};

void menu_after_start_up() {
  game::set();
  game::menu();
}

const End kEnds[] = {
    {"NoRiddleFileEndsStartUp", false, game::set, 255, "no!file not font!-pass.dat\n", false},
    {"TwoInTheMenu", true, menu_after_start_up, 1, kNotice, true},
    {"TwoInMainsFirstMenu", true, game::main, 1, kNotice, true},
};

class FrameEnds : public Frame, public ::testing::WithParamInterface<End> {};

TEST_P(FrameEnds, InTextModeWithItsStatusAndText) {
  const End& e = GetParam();
  if (e.riddle_file) write_file("pass.dat", "");
  type_on_wait({"2"});
  EXPECT_EQ(run(e.program), e.status);
  EXPECT_EQ(stdout_text(), e.text);
  EXPECT_EQ(machine().video_mode(), 3);
  const int graphics = trace_index("mode 0x13");
  ASSERT_GE(graphics, 0);
  EXPECT_GT(trace_index("mode 0x03"), graphics);
  EXPECT_EQ(game::fp, nullptr);
  if (e.closes_pages) {
    EXPECT_EQ(tessera::_last_page_number, 0);
    EXPECT_EQ(machine().heap_used(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, FrameEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Keys typed while the logo or the menu fades in do not reach the menu: the key it waits for
// afterwards returns from it instead of the 2 that would quit. The menu fades in over 50 steps
// of 50 ms.
TEST_F(Frame, KeysTypedDuringTheLogoAndTheMenusFadeInAreDiscarded) {
  const struct {
    const char* name;
    bool logo;                                                 // the logo first, then the menu
    std::vector<std::pair<std::uint64_t, const char*>> typed;  // ms after the start, key
    const char* key_at_the_wait;
  } cases[] = {
      {"during the menu's fade-in", false, {{300, "2"}, {2000, "2"}}, "Enter"},
      {"during the logo", true, {{100, "2"}, {3000, "1"}}, "Space"},
  };
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t start = now_ms();
    for (const auto& [ms, name] : c.typed) at_ms(start + ms, [this, key = name] { type(key); });
    if (c.logo) {
      EXPECT_EQ(run(game::mark), -1);
      // 64 steps of 25 ms, 2600 ms, 34 steps of 25 ms.
      EXPECT_GE(now_ms() - start, 5050u);
    }
    type_on_wait({c.key_at_the_wait});
    const std::uint64_t menu_start = now_ms();
    EXPECT_EQ(run(game::menu), -1);
    EXPECT_GE(now_ms() - menu_start, 2500u);
  }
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
  void SetUp() override { std::filesystem::create_directory(dir_ / "data"); }
  std::string read(const std::string& name) const { return scratch::read(dir_ / name); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs the game on the data directory with the script and more arguments; its exit status.
  int run(const std::string& script, const std::string& more = "") {
    write("script.txt", script);
    const std::string d = dir_.string();
    const int status =
        headless::run(RC_BINARY_DIR, "--data " + d + "/data --script " + d + "/script.txt " + more,
                      dir_ / "out", dir_ / "err");
    out = read("out");
    err = read("err");
    return status;
  }

  scratch::Dir dir_{"rc-frame"};
  std::string out, err;
};

// Quitting from the menu and a missing riddle file end in text mode with their status and text;
// a 2 typed during the logo (which ends after about 5050 ms) and one during the menu's fade-in
// (2500 ms from then) are both discarded, and Enter starts the story instead of quitting.
TEST_F(FrameUnderRunner, EndsWithTheirStatusesTextsAndTrace) {
  const struct {
    const char* name;
    bool riddle_file;
    const char* script;
    int status;
    const char* out;
    bool text_mode;  // the game went back to text mode before the end
  } cases[] = {
      {"2 in the menu", true, "key 2\n", 1, kNotice, true},
      {"no riddle file", false, "key 2\n", 255, "no!file not font!-pass.dat\n", true},
      {"keys during the logo and the fade-in", true, "at 500 key 2\nat 6000 key 2\nkey Enter\n", 3,
       "", false},  // 3: the story waits for a key the script does not hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ / "data" / "pass.dat");
    if (c.riddle_file) write("data/pass.dat", "");
    EXPECT_EQ(run(c.script, "--trace " + dir_.string() + "/trace.txt --limit 120"), c.status)
        << err;
    EXPECT_EQ(out, c.out);
    const std::string trace = read("trace.txt");
    const std::size_t graphics = trace.find(" mode 0x13\n");
    ASSERT_NE(graphics, std::string::npos) << trace;
    EXPECT_EQ(trace.find(" mode 0x03\n", graphics) != std::string::npos, c.text_mode) << trace;
    if (c.text_mode) {
      EXPECT_NE(trace.find(" exit " + std::to_string(c.status) + "\n"), std::string::npos) << trace;
    }
    // The runner's last line: the game time.
    const std::size_t last = err.rfind("game time: ");
    ASSERT_NE(last, std::string::npos) << err;
    EXPECT_EQ(err.find('\n', last), err.size() - 1) << err;
  }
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
  EXPECT_EQ(run("at 800 shot logo_fading\nat 3000 shot logo\nat 6300 shot menu_fading\n"
                "shot menu\nkey 2\n",
                "--shots " + dir_.string() + "/shots"),
            1)
      << err;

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
