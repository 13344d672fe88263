// The real game under the headless runner: the whole game with its encounters in the shots, a
// wrong answer's end, the quit question answered no, and the speaker patterns in the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/devices/text_font.h"
#include "tests/support/game_fixture_data.h"
#include "tests/support/headless_run.h"
#include "tests/support/scratch.h"
#include "tests/support/shots.h"

namespace fs = std::filesystem;

namespace {

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "data");
    fs::create_directory(dir_ / "shots");
  }
  // Runs the game on the data with the script; the exit status.
  int run(const std::string& riddles, const std::string& script) {
    fixture::write_game_data((dir_ / "data").string(), riddles);
    std::ofstream(dir_ / "script.txt") << script;
    return headless::run(
        RC_BINARY_DIR,
        "--data " + (dir_ / "data").string() + " --script " + (dir_ / "script.txt").string() +
            " --shots " + (dir_ / "shots").string() + " --trace " + (dir_ / "trace.txt").string(),
        dir_ / "out.txt", dir_ / "err.txt");
  }
  std::string out() const { return scratch::read(dir_ / "out.txt"); }
  std::string err() const { return scratch::read(dir_ / "err.txt"); }
  std::string shot(const std::string& name) const {
    return scratch::read(dir_ / "shots" / (name + ".png"));
  }
  // "tone HZ" and "tone off" lines of the trace as (us, hz), hz 0 for off.
  std::vector<std::pair<std::uint64_t, int>> tones() const {
    std::vector<std::pair<std::uint64_t, int>> out;
    std::istringstream in(scratch::read(dir_ / "trace.txt"));
    std::uint64_t us = 0;
    std::string what;
    std::string arg;
    while (in >> us >> what) {
      std::getline(in, arg);
      if (what != "tone") continue;
      arg = arg.substr(1);
      out.push_back({us, arg == "off" ? 0 : std::stoi(arg)});
    }
    return out;
  }
  std::string last_trace_line() const {
    std::istringstream in(scratch::read(dir_ / "trace.txt"));
    std::string line;
    std::string last;
    while (std::getline(in, line)) last = line;
    return last;
  }

  scratch::Dir dir_{"rc-game"};
};

// The story, the adventure with every riddle answered right, the credits, the menu, the rest of
// the last screen and the end of main; a shot at every riddle shows the hero at its place.
TEST_F(Headless, WholeGameRunsToTheEndOfMainWithEveryEncounterInItsPlace) {
  const auto places = fixture::encounter_places();
  std::string script = "key 1\nkey Space\nkey Space\n";
  for (std::size_t i = 0; i < places.size(); ++i) {
    script += "shot riddle" + std::to_string(i) + "\nkey Enter\n";
  }
  script += "key Space\n";
  EXPECT_EQ(run(fixture::riddles(static_cast<int>(places.size()), '1'), script), 0) << err();
  EXPECT_EQ(out(), "");
  EXPECT_NE(last_trace_line().find(" exit 0"), std::string::npos) << last_trace_line();

  const auto hero = shots::shown(fixture::kHeroColour);
  const auto hero_walking = shots::shown(fixture::kHeroColour + 1);
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    const auto pixels =
        shots::read((dir_ / "shots" / ("riddle" + std::to_string(i) + ".png")).string());
    ASSERT_FALSE(pixels.empty());
    int x = 0;
    while (x < 320 && shots::at(pixels, x, 140) != hero &&
           shots::at(pixels, x, 140) != hero_walking) {
      ++x;
    }
    EXPECT_EQ(x, places[i].x);
    EXPECT_EQ(shots::at(pixels, 310, 190), shots::shown(fixture::screen_colour(places[i].screen)));
  }
}

TEST_F(Headless, WrongAnswerFadesToTheEndWaitsForAKeyAndExits255) {
  // The menu, the introduction, answer 2 of a riddle whose answer is 1, the key at the end.
  const int status = run(fixture::riddles(1, '1'),
                         "key Space\nkey Space\nkey Right\nkey Enter\nshot the_end\nkey Space\n");
  EXPECT_EQ(status, 255);
  EXPECT_EQ(out(), "");
  EXPECT_NE(err().find("game time: "), std::string::npos);
  EXPECT_NE(last_trace_line().find("exit 255"), std::string::npos);
  EXPECT_FALSE(shot("the_end").empty());
  // The final picture in its own colours: the fade from red is over when the key is awaited.
  const auto end = shots::read((dir_ / "shots" / "the_end.png").string());
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(shots::at(end, 0, 0), shots::shown(fixture::kEndColour));
  EXPECT_EQ(shots::at(end, 319, 199), shots::shown(fixture::kEndColour));

  // Pattern 2 at both drawings of the cursor, pattern 5 on Enter, 1400 ms, pattern 5 again.
  const std::vector<std::pair<int, int>> expected = {
      {300, 5}, {230, 5}, {300, 5}, {230, 5}, {500, 5}, {540, 5}, {500, 5}, {540, 5},
      {500, 5}, {540, 5}, {500, 5}, {540, 5}, {500, 5}, {540, 5}, {500, 5}, {540, 5}};
  const auto t = tones();
  ASSERT_EQ(t.size(), 2 * expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t[2 * i].second, expected[i].first) << i;
    EXPECT_EQ(t[2 * i + 1].second, 0) << i;
    EXPECT_NEAR(double(t[2 * i + 1].first - t[2 * i].first), expected[i].second * 1000.0, 20.0)
        << i;
  }
  // Back to back within a pattern; Enter's pattern, then 1400 ms, then the wrong answer's.
  EXPECT_NEAR(double(t[2].first - t[1].first), 0.0, 1000.0);
  EXPECT_NEAR(double(t[20].first - t[19].first), 1400000.0, 100.0);
}

TEST_F(Headless, TheQuitNoticeShowsOnTheTextScreenAsThePcShowedIt) {
  // The shot asked for after the last key shows the screen the program left.
  EXPECT_EQ(run(fixture::riddles(1, '1'), "key 2\nshot notice\n"), 1) << err();
  const std::string notice = out();
  ASSERT_FALSE(notice.empty());
  ASSERT_EQ(notice.back(), '\n');
  const auto pixels = shots::read((dir_ / "shots" / "notice.png").string(), 640, 400);
  ASSERT_FALSE(pixels.empty()) << "no 640 x 400 shot";
  // Every cell of the 80 x 25: the notice's characters along the top row, blanks elsewhere.
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const char c = row == 0 && column < int(notice.size()) - 1 ? notice[column] : ' ';
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          const bool ink = pc::kTextFont[c - 0x20][y] & (0x80 >> x);
          const std::size_t i = (std::size_t(row * 16 + y) * 640 + column * 8 + x) * 3;
          const std::uint8_t expected = ink ? 0xAA : 0;
          if (pixels[i] != expected || pixels[i + 1] != expected || pixels[i + 2] != expected) {
            ++wrong;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "the cell of '" << c << "' at row " << row << ", column " << column;
      if (wrong > 0) return;
    }
  }
}

TEST_F(Headless, EscThenNoReturnsToTheSameRiddleWithTheCursorWhereItWas) {
  const int status = run(fixture::riddles(2, '2'),
                         "key Space\nkey Space\nkey Right\nshot before\nkey Esc\nshot question\n"
                         "key Enter\nshot after\nkey Enter\n");
  EXPECT_EQ(status, 3);  // the second riddle waits for a key that the script does not hold
  EXPECT_EQ(out(), "");
  ASSERT_FALSE(shot("before").empty());
  EXPECT_EQ(shot("after"), shot("before"));
  EXPECT_NE(shot("question"), shot("before"));
}

}  // namespace
