// The examples run to their end on the headless runner, and their shots show what they draw.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/shots.h"
#include "tools/core/tessera_files.h"

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<std::uint8_t, 3>;

const fs::path kExamples = fs::path(RC_BINARY_DIR) / "examples";

struct Played {
  int status;
  std::string out, err;
};

// Runs an example in its directory (or in data) with a script; shots go to dir.
Played play(const scratch::Dir& dir, const std::string& example, const std::string& script,
            const std::string& more = "", const fs::path& data = kExamples) {
  std::ofstream(dir / "script") << script;
  const int status =
      scratch::run((kExamples / example).string() + " --data " + data.string() + " --script " +
                       (dir / "script").string() + " --shots " + dir.string() + " " + more,
                   dir / "out", dir / "err");
  return {status, scratch::read(dir / "out"), scratch::read(dir / "err")};
}

tools::TesseraFile file_of(const std::string& name) {
  const std::string text = scratch::read(kExamples / name);
  tools::TesseraFile file;
  std::string error;
  EXPECT_TRUE(tools::parse_tessera_file({text.begin(), text.end()}, file, error)) << error;
  return file;
}

std::vector<std::uint8_t> shot(const scratch::Dir& dir, const std::string& name) {
  auto s = shots::read((dir / (name + ".png")).string());
  EXPECT_FALSE(s.empty()) << name;
  return s;
}

// Pixels of (x1, y1) to (x2, y2) that differ from the colours expected there; 0 when all match.
template <class Expected>
int mismatches(const std::vector<std::uint8_t>& s, int x1, int y1, int x2, int y2,
               Expected expected) {
  int wrong = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (shots::at(s, x, y) != shots::shown(expected(x, y))) ++wrong;
  return wrong;
}

TEST(Examples, HelloFadesInAPictureWalksTheBoyAcrossAndTypesTheGreeting) {
  scratch::Dir dir("hello");
  const Played run = play(dir, "hello", "at 300 shot fading\nshot hello\nkey Enter\n");
  ASSERT_EQ(run.status, 0) << run.err;

  const auto picture = file_of("gamback.gpg").pictures.at(0).pixels;
  const auto boy = file_of("ch.img").images.at(1);  // the frame of the last step
  constexpr int kBoyX = 240, kBoyY = 120;
  const auto s = shot(dir, "hello");
  ASSERT_FALSE(s.empty());
  // Below the greeting: the picture, and the boy where he stopped, his colour 255 see-through.
  EXPECT_EQ(mismatches(s, 0, 50, 319, 199,
                       [&](int x, int y) {
                         const int bx = x - kBoyX, by = y - kBoyY;
                         if (bx >= 0 && by >= 0 && bx < boy.width && by < boy.height) {
                           const std::uint8_t c = boy.pixels[by * boy.width + bx];
                           if (c != 255) return c;
                         }
                         return picture[y * 320 + x];
                       }),
            0);
  // The greeting in colour 1 with its shadow in colour 0, from (72, 24).
  int ink = 0, shade = 0;
  for (int y = 24; y < 42; ++y)
    for (int x = 72; x < 320; ++x) {
      ink += shots::at(s, x, y) == shots::shown(1);
      shade += shots::at(s, x, y) == shots::shown(0);
    }
  EXPECT_GT(ink, 200);
  EXPECT_GT(shade, 200);

  // During the fade every colour lies between black and its own.
  const auto fading = shot(dir, "fading");
  ASSERT_FALSE(fading.empty());
  const Rgb sky = shots::shown(picture[0]), dim = shots::at(fading, 0, 0);
  EXPECT_NE(dim, sky);
  EXPECT_NE(dim, (Rgb{0, 0, 0}));
  for (int k = 0; k < 3; ++k) EXPECT_LE(dim[k], sky[k]);
}

// The sixteen stripes of the cycled colours.
std::array<Rgb, 16> stripes(const std::vector<std::uint8_t>& s) {
  std::array<Rgb, 16> out;
  for (int i = 0; i < 16; ++i) out[i] = shots::at(s, i * 20 + 10, 20);
  return out;
}

// How far b's stripes have moved from a's; -1 when b is no rotation of a.
int rotation(const std::array<Rgb, 16>& a, const std::array<Rgb, 16>& b) {
  for (int k = 0; k < 16; ++k) {
    bool same = true;
    for (int i = 0; i < 16; ++i) same = same && b[i] == a[(i + k) % 16];
    if (same) return k;
  }
  return -1;
}

TEST(Examples, ServicesCyclesScrollsAsksAndPlaysTheAnimationWithMusic) {
  scratch::Dir dir("services");
  const Played run = play(dir, "services",
                          "at 700 shot early\nshot message\nkey Enter\nshot input\n"
                          "key t\nkey e\nkey s\nkey s\nkey a\nkey Enter\nshot road\nkey Esc\n",
                          "--trace " + (dir / "trace").string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Hello, tessa!\n");

  // The columns 1 2 3 4 turned left by one: 2 3 4 1. The rows 9 10 11 12 scrolled up by one,
  // the last row cleared to the back colour 0.
  const auto early = shot(dir, "early");
  ASSERT_FALSE(early.empty());
  auto columns = [](int x, int) { return static_cast<std::uint8_t>(1 + ((x - 16) / 16 + 1) % 4); };
  auto rows = [](int, int y) {
    const int row = (y - 56) / 16;
    return static_cast<std::uint8_t>(row < 3 ? 10 + row : 0);
  };
  EXPECT_EQ(mismatches(early, 16, 56, 79, 119, columns), 0);
  EXPECT_EQ(mismatches(early, 240, 56, 303, 119, rows), 0);

  // The stripes show the reds 32 to 47, and cycle while the message box waits.
  std::array<Rgb, 16> reds;
  for (int i = 0; i < 16; ++i) reds[i] = shots::shown(static_cast<std::uint8_t>(32 + i));
  EXPECT_GE(rotation(reds, stripes(early)), 0);
  const auto input = shot(dir, "input");
  ASSERT_FALSE(input.empty());
  EXPECT_GT(rotation(stripes(early), stripes(input)), 0);

  // The message box stood in the middle, and what it covered is back.
  const auto message = shot(dir, "message");
  ASSERT_FALSE(message.empty());
  EXPECT_NE(shots::at(message, 160, 100), shots::shown(0));
  EXPECT_EQ(mismatches(input, 16, 56, 79, 119, columns), 0);
  EXPECT_EQ(mismatches(input, 240, 56, 303, 119, rows), 0);
  EXPECT_EQ(mismatches(input, 90, 80, 230, 130, [](int, int) { return std::uint8_t{0}; }), 0);

  // The animation's last frame, the road's last screen, stays on the screen.
  const auto road = shot(dir, "road");
  ASSERT_FALSE(road.empty());
  const auto last = file_of("gamback.gpg").pictures.at(11).pixels;
  EXPECT_EQ(mismatches(road, 0, 0, 319, 199, [&](int x, int y) { return last[y * 320 + x]; }), 0);

  // The song plays on the FM chip while the program runs, about a second and a half: the bell
  // on voice 0 and the bass on voice 1 keyed on (bit 5 of registers 0xb0 to 0xb8), a few notes
  // each.
  std::istringstream trace(scratch::read(dir / "trace"));
  int keyed[9] = {};
  for (std::string line; std::getline(trace, line);) {
    unsigned long us = 0;
    unsigned reg = 0, value = 0;
    if (std::sscanf(line.c_str(), "%lu fm %x %x", &us, &reg, &value) == 3 && reg >= 0xb0 &&
        reg <= 0xb8 && (value & 0x20) != 0)
      ++keyed[reg - 0xb0];
  }
  EXPECT_GE(keyed[0], 3);
  EXPECT_GE(keyed[1], 3);
}

TEST(Examples, WithoutTheirFilesTheySaySoAndFail) {
  for (const char* example : {"hello", "services"}) {
    scratch::Dir dir(example);
    const Played run = play(dir, example, "key Enter\n", "", dir.path());
    EXPECT_EQ(run.status, 1) << example << run.err;
    EXPECT_EQ(run.out,
              std::string(example) + ": my files are not here; run me in build/examples\n");
  }
}

// The runner speaks with the program's name, not the game's.
TEST(Examples, TheRunnerNamesTheExampleInItsHelpAndMessages) {
  scratch::Dir dir("help");
  const fs::path hello = kExamples / "hello";
  EXPECT_EQ(scratch::run(hello.string() + " --help", dir / "out", dir / "err"), 0);
  EXPECT_EQ(scratch::read(dir / "out").rfind("usage: hello [--data DIR]", 0), 0u);
  EXPECT_EQ(scratch::run(hello.string() + " --bogus", dir / "out", dir / "err"), 2);
  EXPECT_EQ(scratch::read(dir / "err"), "hello: unknown option --bogus (see --help)\n");
}

}  // namespace
