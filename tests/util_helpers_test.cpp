// The number text, the path cut and the noise generator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/common.h"
#include "lib/page.h"
#include "lib/util.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;

// The table holds both ends of the 16-bit range. The lowest value, -32768, has no positive
// counterpart in 16 bits, so a conversion that negated within that type would overflow.
TEST(Str, WritesDecimalWithSignAndNoLeadingZeros) {
  const struct {
    std::int16_t n;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {123, "123"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& c : cases) EXPECT_STREQ(str(c.n), c.text) << c.n;
}

// Callers share one buffer, so a text that is still needed must be copied before the next call.
// The longer text comes first on purpose: without a new terminator, "4" written over "-32768"
// would read "432768".
TEST(Str, SecondCallReplacesTheFirstInTheSameBuffer) {
  char* first = str(-32768);
  char* second = str(4);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "4");
}

TEST(GetPath, CutsRightAfterTheLastBackslash) {
  const struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"C:\\GAME\\PLAY.EXE", "C:\\GAME\\"},
      {"C:\\GAME\\", "C:\\GAME\\"},
      {"\\", "\\"},
      {"PLAY.EXE", "PLAY.EXE"},  // no directory part: unchanged
      {"", ""},
  };
  for (const auto& c : cases) {
    char buffer[32];
    // The filler makes a stray write visible: the byte just past the copied terminator must still
    // be 'x' after the cut, even for the empty path, where that is index 1.
    std::memset(buffer, 'x', sizeof buffer);
    std::strcpy(buffer, c.path);
    get_path(buffer);
    EXPECT_STREQ(buffer, c.directory) << c.path;
    // Nothing past the original terminator is touched.
    EXPECT_EQ(buffer[std::strlen(c.path) + 1], 'x') << c.path;
  }
}

TEST(Noise, FirstSixteenPixelsFromSeedZero) {
  const std::uint8_t expected[16] = {255, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 0};
  std::uint16_t s = 0;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(noise_next(s), expected[i]) << i;
}

// The seed from which the generator gives these pixels, or -1 when none does.
int seed_of(const std::vector<std::uint8_t>& pixels) {
  // Tries all 65536 states and returns the lowest that fits. The counter is an int because a
  // 16-bit one would wrap to 0 and never end the loop.
  for (int seed = 0; seed < 65536; ++seed) {
    std::uint16_t s = static_cast<std::uint16_t>(seed);
    std::size_t i = 0;
    while (i < pixels.size() && noise_next(s) == pixels[i]) ++i;
    if (i == pixels.size()) return seed;
  }
  return -1;
}

// The page starts filled with 7, a value that differs from the 0 and 255 expected of the noise, so
// untouched pixels can be told apart.
class NoisePage : public MachineTest {
 protected:
  void SetUp() override {
    set_mode(0x13);
    std::memset(page_pointer(0), 7, kPageBytes);
  }
  void TearDown() override { set_clip_window(0, 0, 319, 199); }
  // The pixels of the rectangle, row by row.
  static std::vector<std::uint8_t> rows(const std::uint8_t* page, int x1, int y1, int x2, int y2) {
    // Both corners belong to the rectangle, hence the + 1 on the exclusive end of each row.
    std::vector<std::uint8_t> out;
    for (int y = y1; y <= y2; ++y)
      out.insert(out.end(), page + y * 320 + x1, page + y * 320 + x2 + 1);
    return out;
  }
};

TEST_F(NoisePage, FillsThePageFromOneSeedInMemoryOrder) {
  tv_noise();
  const std::vector<std::uint8_t> first(screen(), screen() + kPageBytes);
  EXPECT_GE(seed_of(first), 0);
  // The timer has run on: another seed.
  advance_us(123);
  tv_noise();
  EXPECT_NE(std::vector<std::uint8_t>(screen(), screen() + kPageBytes), first);
}

TEST_F(NoisePage, ClipWindowOfTheWholeScreenFillsWhatTvNoiseFills) {
  tv_noise_clip();
  EXPECT_GE(seed_of(std::vector<std::uint8_t>(screen(), screen() + kPageBytes)), 0);
}

TEST_F(NoisePage, ClipWindowOnlyItsPixelsAndTheGeneratorRunsOnFromRowToRow) {
  // Four columns by 131 rows give 524 pixels, which must form one unbroken run of the generator:
  // values skipped between rows would break the match.
  set_clip_window(10, 20, 13, 150);
  tv_noise_clip();
  EXPECT_GE(seed_of(rows(screen(), 10, 20, 13, 150)), 0);
  int outside = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 10 && x <= 13 && y >= 20 && y <= 150;
      if (!inside && screen()[y * 320 + x] != 7) ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
}

TEST_F(NoisePage, DrawsOnThePageNumberedForDrawing) {
  ASSERT_EQ(init_page(1), 0);
  // The draw page is global state, so it goes back to 0 before the checks, which also keeps later
  // drawing off page 1.
  _page_number = 1;
  tv_noise();
  _page_number = 0;
  EXPECT_GE(seed_of(std::vector<std::uint8_t>(page_pointer(1), page_pointer(1) + kPageBytes)), 0);
  EXPECT_EQ(screen()[0], 7);
  close_page();
}

}  // namespace
