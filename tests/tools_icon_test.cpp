// The built icon at every size of the desktop's theme, and the window's copy of it: one round
// seal, the same drawing at every size.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "game/window_icon.h"
#include "tools/core/png_io.h"

namespace tools {
namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

Rgba icon(int size) {
  const std::string n = std::to_string(size);
  const std::string path =
      std::string(RC_BINARY_DIR) + "/icons/hicolor/" + n + "x" + n + "/apps/riddle-castle.png";
  Rgba image;
  std::string error;
  EXPECT_TRUE(read_png(path, image, error)) << error;
  return image;
}

const std::uint8_t* pixel(const Rgba& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// The mean of each premultiplied component over the square, 0..255: averaging down keeps it.
std::array<double, 4> mean(const Rgba& image) {
  std::array<double, 4> sum{};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const double alpha = image.pixels[i + 3] / 255.0;
    for (int c = 0; c < 3; ++c) sum[c] += image.pixels[i + c] * alpha;
    sum[3] += image.pixels[i + 3];
  }
  for (double& s : sum) s /= static_cast<double>(image.width) * image.height;
  return sum;
}

bool gold(const std::uint8_t* p) {
  return p[0] > 180 && p[1] > 130 && p[2] < 140 && p[0] > p[2] + 80;
}

// The first pixel from the edge at x (stepping by dx) along the middle row that is at least half
// opaque.
const std::uint8_t* rim(const Rgba& image, int x, int dx) {
  const int y = image.height / 2;
  while (pixel(image, x, y)[3] < 128) x += dx;
  return pixel(image, x, y);
}

TEST(Icon, EverySizeIsARoundGoldenSealOnTransparency) {
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const Rgba image = icon(size);
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(pixel(image, x, y)[3], 0) << "corner " << x << "," << y;
    EXPECT_EQ(pixel(image, size / 2, size / 2)[3], 255) << "the seal's middle";
    // The ring: gold where the circle crosses the middle row, at both ends.
    EXPECT_TRUE(gold(rim(image, 0, 1)));
    EXPECT_TRUE(gold(rim(image, size - 1, -1)));
  }
}

// The outline is the same at every size; below 48 pixels the ring is drawn wider to show.
TEST(Icon, SmallerSizesAreTheLargestAveragedDown) {
  const std::array<double, 4> large = mean(icon(256));
  for (int size : kSizes) {
    const std::array<double, 4> m = mean(icon(size));
    for (int c = size >= 48 ? 0 : 3; c < 4; ++c)
      EXPECT_NEAR(m[c], large[c], 2.0) << size << " component " << c;
  }
}

TEST(Icon, TheWindowsIconIsTheThemesAtItsSize) {
  const Rgba image = icon(game::kWindowIconSize);
  ASSERT_EQ(image.pixels.size(), sizeof game::kWindowIcon);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), game::kWindowIcon));
}

}  // namespace
}  // namespace tools
