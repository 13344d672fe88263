// The intro story: the sprite scene three times over, four text blocks, the last picture left
// in page 1, keys discarded, and the menu at its end.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/frame.h"
#include "game/intro.h"
#include "lib/graph.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "tests/support/game_fixture_data.h"

namespace {

class Intro : public GameTest {
 protected:
  void SetUp() override {
    write_file("pass.dat", "");
    ASSERT_EQ(run(game::set), -1);
    start_ms = now_ms();
    sample(start_ms);
  }
  // What a few places of the screen show, every 10 ms.
  struct Sample {
    std::uint64_t ms;
    std::uint8_t sprite1, sprite2, scene, text;
  };
  void sample(std::uint64_t ms) {
    at_ms(ms, [this, ms] {
      const std::uint8_t* s = screen();
      samples.push_back({ms, s[55 * 320 + 45], s[55 * 320 + 195], s[100 * 320 + 100],
                         s[(176 + 5) * 320 + 2 + 3]});
      sample(ms + 10);
    });
  }
  // The times at which the value at a place becomes v, and how long it stays each time.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> shown(std::uint8_t Sample::*place,
                                                             std::uint8_t v) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    bool on = false;
    for (const Sample& s : samples) {
      if (s.*place == v && !on) out.push_back({s.ms, 0});
      if (s.*place == v) out.back().second = s.ms - out.back().first + 10;
      on = s.*place == v;
    }
    return out;
  }

  std::uint64_t start_ms = 0;
  std::vector<Sample> samples;
};

TEST_F(Intro, SpritesThreeTimesThenFourBlocksOfTextThenTheMenu) {
  keys({"Space"});
  EXPECT_EQ(run(game::demo), -1);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].at(0, 0), fixture::kMenuColour);
  EXPECT_EQ(tessera::_page_number, 0);
  EXPECT_EQ(tessera::page_pointer(1)[0], fixture::kOungColour);

  // The first sprite: 500 ms alone, then 600 ms beside the second, three times.
  const auto first = shown(&Sample::sprite1, 90);
  ASSERT_EQ(first.size(), 6u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(double(first[i].second), i % 2 == 0 ? 500.0 : 600.0, 10.0) << i;
  }
  EXPECT_NEAR(double(first[1].first - first[0].first), 500.0 + 190.0, 10.0);
  EXPECT_NEAR(double(first[2].first - first[1].first), 600.0 + 300.0, 10.0);
  const auto second = shown(&Sample::sprite2, 91);
  ASSERT_EQ(second.size(), 3u);
  for (const auto& s : second) EXPECT_NEAR(double(s.second), 600.0, 10.0);

  // The picture of "ma.gpg" laid over the scene, then the stone picture.
  EXPECT_EQ(shown(&Sample::scene, fixture::kMaColour).size(), 1u);
  EXPECT_GE(shown(&Sample::scene, fixture::kStoneColour).size(), 1u);
  // Each block's third line in colours 80 to 95 (row 5 in 85), erased by the next picture.
  EXPECT_EQ(shown(&Sample::text, 85).size(), 4u);
}

// What the monitor shows at a place (the fixture's pictures are of one colour): black while it
// is switched off, else the place's colour through the colour table, 6 bits a component.
std::array<std::uint8_t, 3> monitor_at(pc::Machine& machine, const std::uint8_t* screen, int x,
                                       int y) {
  if (!machine.display_on()) return {0, 0, 0};
  const std::uint8_t* rgb = machine.dac() + 3 * screen[y * 320 + x];
  return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(Intro, TheMenuGoesStraightToWhiteAndThePictureComesOnlyThroughTheFade) {
  // The menu on the screen, as when its 1 starts the story.
  tessera::load_picture("menu.gpg", 0);
  const std::array<std::uint8_t, 3> white = {63, 63, 63};
  const std::array<std::uint8_t, 3> menu = {tessera::_palette[3 * fixture::kMenuColour],
                                            tessera::_palette[3 * fixture::kMenuColour + 1],
                                            tessera::_palette[3 * fixture::kMenuColour + 2]};
  ASSERT_NE(menu, white);
  // Every 50 us of machine time, up to and with the fade's first steps (25 ms each).
  std::vector<std::pair<std::uint64_t, std::array<std::uint8_t, 3>>> seen;
  std::function<void(std::uint64_t)> look = [&](std::uint64_t us) {
    machine().schedule(pc::MachineTime::from_us(us), [&, us] {
      const auto shown = monitor_at(machine(), screen(), 160, 100);
      if (seen.empty() || seen.back().second != shown) seen.push_back({us, shown});
      if (us < start_ms * 1000 + 150000) look(us + 50);
    });
  };
  look(start_ms * 1000);
  keys({"2"});
  EXPECT_EQ(run(game::demo), 1);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, menu);
  EXPECT_EQ(seen[1].second, white)
      << "at " << seen[1].first << " us: the menu turns " << int(seen[1].second[0]) << ","
      << int(seen[1].second[1]) << "," << int(seen[1].second[2]);
  // White until the fade's first step, which is already nearly white (1 of 64 to the picture).
  const std::uint64_t white_for = seen[2].first - seen[1].first;
  EXPECT_GE(white_for, 25000u);
  for (int k = 0; k < 3; ++k) EXPECT_GE(seen[2].second[k], 60) << k;
}

TEST_F(Intro, KeysDuringTheStoryAreDiscardedBeforeTheMenu) {
  at_ms(start_ms + 3000, [this] { type("2"); });
  at_ms(start_ms + 20000, [this] { type("2"); });
  keys({"Space"});
  EXPECT_EQ(run(game::demo), -1);
  EXPECT_EQ(waits.size(), 1u);
  EXPECT_TRUE(stdout_text().empty());
}

TEST_F(Intro, TwoInTheMenuAfterTheStoryEndsTheProgramFromInsideIt) {
  keys({"2"});
  EXPECT_EQ(run(game::demo), 1);
  EXPECT_FALSE(stdout_text().empty());
  EXPECT_EQ(machine().video_mode(), 3);
}

}  // namespace
