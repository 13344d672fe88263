// The intro story: the sprite scene three times over, four text blocks, the last picture left
// in page 1, keys discarded, and the menu at its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frame.h"
#include "game/intro.h"
#include "lib/page.h"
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
