// The whole game in one run: the adventure's encounters at their places, the time between them
// as the sum of the waits, the wizard, the freeing, the credits and the end of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/adventure.h"
#include "game/frame.h"
#include "game/riddle.h"
#include "tests/support/game_fixture_data.h"

namespace {

using fixture::encounter_places;
using fixture::Place;

constexpr int kMonsters = 37;
constexpr int kRiddles = 45;
// Milliseconds from the end of a right answer's pattern 1 to the next riddle's first cursor
// sound, one a riddle after the first: the approval's 3000, 200 a step to the next place, then
// a monster's caption and pause (11 characters at 50, and 1900) or the wizard's coming (800 +
// 500 + 2000; before his first riddle also his speech, 3300 + 58 characters at 260 + 1700), and
// the question "Qn" typed at 40 a character (80 up to Q9, 120 from Q10). By the screen of the
// next riddle:
constexpr std::uint64_t kGapsMs[kRiddles - 1] = {
    7530,  7530,                                      // 1: 10 steps each
    11130, 6130, 6530, 7930,                          // 2: 28, 3, 5, 12 steps
    12130, 7330, 7970, 6770,                          // 3: 33, 9, 12, 6 steps
    10770, 6370, 6370, 6770, 6770, 7170,              // 4
    10570, 6570, 7570, 6370, 7570,                    // 5
    10770, 6770, 7970, 6770,                          // 6
    11970, 5970, 7570, 7170,                          // 7
    11970, 6370, 6370, 7170, 6770, 5970, 6370,        // 8
    42100, 7220, 7220, 7220, 7220, 7220, 7220, 7220,  // 10: the wizard, 78 steps then 4 each
};
// After the last menu the hero walks screen 11 from x = 55 to 270: 44 steps of 200 ms.
constexpr std::uint64_t kLastWalkMs = 8800;

class Adventure : public GameTest {
 protected:
  void SetUp() override {
    write_file("pass.dat", fixture::riddles(kRiddles, '1'));
    // The menu: the story; the menu again: the adventure; the introduction.
    keys({"1", "Space", "Space"});
    for (int i = 0; i < kRiddles; ++i) keys({"Enter"});
    keys({"Space"});  // the menu after the credits
    sample(0);
  }
  // Every 100 ms: the screen while the credits run (the background's colour at the top left),
  // and the scenes of the wizard's end and of the freeing.
  void sample(std::uint64_t ms) {
    at_ms(ms, [this, ms] {
      const std::uint8_t* s = screen();
      // A credits frame: the background on top, the credits at the bottom row.
      if (s[0] == fixture::kLarstColour && s[199 * 320] >= fixture::kCreditsColour &&
          s[199 * 320] < fixture::kCreditsColour + 16) {
        std::vector<std::uint8_t> copy(s, s + 64000);
        if (credits.empty() || credits.back() != copy) credits.push_back(std::move(copy));
      }
      const std::uint8_t background = s[190 * 320 + 310];
      const auto ink = [s](int x, int y) { return s[(y + 5) * 320 + x + 3]; };
      if (background == fixture::screen_colour(10)) {
        if (ink(55, 10) == 144 + 5) speech = true;
        if (ink(40, 10) == 4 && ink(40, 25) == 4) defeat_text = true;
        const bool fragment = s[132 * 320 + 172] == fixture::kWizardColour + 2;
        if (fragment && !fragment_shown) ++fragment_bursts;
        fragment_shown = fragment;
      }
      if (background == fixture::screen_colour(11) && ink(1, 10) == 0 && ink(1, 25) == 0 &&
          ink(1, 40) == 0) {
        freed = true;
      }
      if (background == fixture::kPrincessColour && ink(1, 10) == 0) princess = true;
      sample(ms + 100);
    });
  }
  // Start of each riddle's first pattern 2 and end of each right answer's pattern 1.
  void riddle_times(std::vector<std::uint64_t>& starts, std::vector<std::uint64_t>& approved) {
    const std::vector<Tone> t = tones();
    bool in_riddle = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (!in_riddle && t[i].hz == 300) {
        starts.push_back(t[i].us);
        in_riddle = true;
      }
      if (in_riddle && t[i].hz == 130 && i + 1 < t.size()) {
        approved.push_back(t[i + 1].us);
        in_riddle = false;
      }
    }
  }
  std::vector<std::vector<std::uint8_t>> credits;
  bool speech = false;
  bool defeat_text = false;
  bool fragment_shown = false;
  int fragment_bursts = 0;
  bool freed = false;
  bool princess = false;
};

// The hero's left edge and top row in a recorded screen, below the riddle panel; -1 when absent.
Place hero(const GameTest::Wait& w, int& top) {
  top = -1;
  for (int x = 0; x < 320; ++x) {
    const std::uint8_t c = w.at(x, 140);
    if (c == fixture::kHeroColour || c == fixture::kHeroColour + 1) {
      for (int y = 131; y < 200; ++y) {
        if (w.at(x, y) == c) {
          top = y;
          break;
        }
      }
      return {w.at(310, 190) - fixture::screen_colour(0), x};
    }
  }
  return {-1, -1};
}

TEST_F(Adventure, WholeGameFromTheMenuToTheEndOfMain) {
  EXPECT_EQ(run(game::main), 0);
  ASSERT_EQ(waits.size(), 3u + kRiddles + 1);
  EXPECT_EQ(waits[1].at(0, 0), fixture::kMenuColour);
  EXPECT_EQ(host().key_waits_left(), 0u);
  EXPECT_TRUE(stdout_text().empty());
  EXPECT_EQ(machine().video_mode(), 3);

  // The introduction on screen 0, before the hero is drawn.
  int top = 0;
  EXPECT_EQ(hero(waits[2], top).x, -1);
  EXPECT_EQ(waits[2].at(5, 1), 144);
  EXPECT_EQ(waits[2].at(310, 190), fixture::screen_colour(0));

  // Every riddle where the table puts it, the monster 70 pixels ahead.
  const std::vector<Place> places = encounter_places();
  ASSERT_EQ(places.size(), static_cast<std::size_t>(kRiddles));
  for (int i = 0; i < kRiddles; ++i) {
    SCOPED_TRACE(i);
    const Wait& w = waits[3 + i];
    const Place at = hero(w, top);
    EXPECT_EQ(at.screen, places[i].screen);
    EXPECT_EQ(at.x, places[i].x);
    EXPECT_EQ(top, (places[i].x / 5) % 2 == 1 ? (places[i].x == 5 ? 132 : 135) : 132);
    if (i < kMonsters) {
      EXPECT_EQ(w.at(places[i].x + 70 + 5, 140), fixture::monster_colour(game::cch[i]));
    }
  }

  // Between two riddles: the approval, the steps, the monster's caption and pause (or the
  // wizard's coming, and his speech at x = 5 of screen 10), and the question typed.
  std::vector<std::uint64_t> starts;
  std::vector<std::uint64_t> approved;
  riddle_times(starts, approved);
  ASSERT_GE(starts.size(), static_cast<std::size_t>(kRiddles));
  ASSERT_GE(approved.size(), static_cast<std::size_t>(kRiddles));
  for (int i = 0; i + 1 < kRiddles; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(static_cast<double>(starts[i + 1] - approved[i]), kGapsMs[i] * 1000.0, 500.0);
  }

  // The wizard's speech and defeat with three bursts of fragments, the freeing text on
  // screen 11, the princess.
  EXPECT_TRUE(speech);
  EXPECT_TRUE(defeat_text);
  EXPECT_EQ(fragment_bursts, 3);
  EXPECT_TRUE(freed);
  EXPECT_TRUE(princess);

  // The credits: two pictures, 39 frames rising from the bottom and 39 rising on.
  ASSERT_EQ(credits.size(), 2u * 78);
  // Row r of a credits picture is colour base + r % 8; the rows they fill over the background.
  const auto row = [&](int frame, int y) { return credits[frame][y * 320 + 100]; };
  const std::uint8_t first = fixture::kCreditsColour;
  const std::uint8_t second = fixture::kCreditsColour + 8;
  EXPECT_EQ(row(0, 194), fixture::kLarstColour);  // s = 5: rows 1 to 5 at 195 to 199
  EXPECT_EQ(row(0, 195), first + 1);
  EXPECT_EQ(row(0, 199), first + 5);
  EXPECT_EQ(row(38, 4), fixture::kLarstColour);  // s = 195: rows 1 to 195 at 5 to 199
  EXPECT_EQ(row(38, 5), first + 1);
  EXPECT_EQ(row(39, 1), first + 5);                // rising on, s = 5: rows 5 to 195 at 1 to 191
  EXPECT_EQ(row(39, 192), first + 4);              // left from the frame before: row 188
  EXPECT_EQ(row(78, 194), fixture::kLarstColour);  // the second picture, refreshed background
  EXPECT_EQ(row(78, 195), second + 1);

  // After the last menu the hero walks screen 11 from x = 55 to 270, then the program ends.
  std::uint64_t text_mode = 0;
  for (const std::string& line : trace_lines()) {
    if (line.ends_with("mode 0x03")) text_mode = std::stoull(line);
  }
  EXPECT_EQ(waits.back().at(0, 0), fixture::kMenuColour);
  EXPECT_NEAR(static_cast<double>(text_mode - waits.back().us), kLastWalkMs * 1000.0, 1000.0);
}

}  // namespace
