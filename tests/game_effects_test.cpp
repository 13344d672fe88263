// The speaker effects as tone sequences in machine time.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects.h"
#include "tests/support/game_fixture_data.h"

namespace {

struct Expected {
  int hz;
  int ms;
};

// Both ends are included, and the sign of the step sets the direction, so 500 to 400 by -1 falls
// through 101 tones. The step must not be zero.
std::vector<Expected> rising(int from, int to, int step, int ms) {
  std::vector<Expected> out;
  for (int hz = from; step > 0 ? hz <= to : hz >= to; hz += step) out.push_back({hz, ms});
  return out;
}

class Effects : public GameTest {
 protected:
  // Each tone starts where the previous one stopped and lasts its duration, give or take the
  // microseconds of the speaker's port accesses.
  void expect_tones(const std::vector<Expected>& expected, std::uint64_t start_us,
                    std::size_t first = 0) {
    const std::vector<Tone> all = tones();
    // Each tone leaves two records, its start and a stop with 0 Hz. The count is asserted because
    // the loop indexes by it.
    ASSERT_EQ(all.size() - first, 2 * expected.size());
    std::uint64_t at = start_us;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Tone& on = all[first + 2 * i];
      const Tone& off = all[first + 2 * i + 1];
      EXPECT_EQ(on.hz, expected[i].hz) << "tone " << i;
      EXPECT_EQ(off.hz, 0) << "tone " << i;
      EXPECT_NEAR(static_cast<double>(on.us), static_cast<double>(at), 20.0) << "tone " << i;
      EXPECT_NEAR(static_cast<double>(off.us - on.us), expected[i].ms * 1000.0, 20.0)
          << "tone " << i;
      // Measuring from the actual stop keeps the port delays from adding up over a long pattern.
      at = off.us;
    }
  }
};

TEST_F(Effects, PatternsPlayTheirTonesForTheirDurations) {
  // Pattern 4 falls, jumps low and rises again: 101 + 51 + 101 = 253 tones of 3 ms, 759 ms in all.
  std::vector<Expected> four = rising(500, 400, -1, 3);
  for (const auto& e : rising(50, 100, 1, 3)) four.push_back(e);
  for (const auto& e : rising(400, 500, 1, 3)) four.push_back(e);
  std::vector<Expected> five;
  for (int round = 0; round < 3; ++round) five.insert(five.end(), {{500, 5}, {540, 5}});
  const struct {
    std::int16_t pattern;
    std::vector<Expected> tones;
    std::uint64_t total_ms;
  } cases[] = {
      {1, rising(40, 130, 10, 40), 400},
      {2, {{300, 5}, {230, 5}}, 10},
      {3, {{300, 20}, {230, 20}, {160, 20}}, 60},
      {4, four, 759},
      {5, five, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The recording grows over all cases, so each one is checked from where it began.
    const std::size_t before = tones().size();
    const std::uint64_t start = now_us();
    game::make(c.pattern);
    EXPECT_NEAR(static_cast<double>(now_us() - start), c.total_ms * 1000.0, 5000.0);
    expect_tones(c.tones, start, before);
  }
}

TEST_F(Effects, NumbersOutsideThePatternsAreSilentAndTakeNoTime) {
  for (std::int16_t pattern : {0, 6, -1, 100}) {
    const std::uint64_t start = now_us();
    game::make(pattern);
    EXPECT_EQ(now_us(), start) << pattern;
  }
  EXPECT_TRUE(tones().empty());
}

// 18 Hz would need a timer divisor of about 66288, beyond 16 bits; 19 Hz needs about 62799 and
// sounds.
TEST_F(Effects, BeepAtEighteenHertzOrLessIsSilenceForItsDuration) {
  const std::uint64_t start = now_us();
  game::beep(18, 10);
  EXPECT_NEAR(static_cast<double>(now_us() - start), 10000.0, 20.0);
  EXPECT_TRUE(tones().empty());
  game::beep(19, 7);
  expect_tones({{19, 7}}, start + 10000);
}

// No pattern passes a negative number; one is neither a tone nor a wait.
TEST_F(Effects, BeepWithANegativeFrequencyOrDurationIsSilentAndTakesNoTime) {
  const struct {
    std::int16_t hz;
    std::int16_t ms;
  } cases[] = {{-300, 0}, {-1, 0}, {300, -1}, {300, -32768}, {-300, -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz " << c.ms << " ms");
    const std::uint64_t start = now_us();
    game::beep(c.hz, c.ms);
    // Leaves room for port accesses, but not for a wait of even one millisecond.
    EXPECT_LT(now_us() - start, 100u);
  }
  std::size_t sounding = 0;
  // Stops and the 300 Hz passed in with negative durations are allowed; any other value would mean
  // a negative frequency reached the speaker as a tone.
  for (const Tone& t : tones()) sounding += t.hz != 0 && t.hz != 300;
  EXPECT_EQ(sounding, 0u);
}

}  // namespace
