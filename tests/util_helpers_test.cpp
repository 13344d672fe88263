// The number text, the path cut and the noise generator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/util.h"

namespace {

using namespace tessera;

TEST(Str, WritesDecimalWithSignAndNoLeadingZeros) {
  const struct {
    std::int16_t n;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {123, "123"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& c : cases) EXPECT_STREQ(str(c.n), c.text) << c.n;
}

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

}  // namespace
