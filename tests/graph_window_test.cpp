// Framed windows: their size limits, frame and groove pixels, the saved background and centring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/graph.h"
#include "lib/image.h"
#include "lib/page.h"
#include "platform/vga.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;

constexpr std::uint8_t kLight = 15;
constexpr std::uint8_t kDark = 24;
constexpr std::uint8_t kFace = 7;

class GraphWindow : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset();
  }
  // The pattern back on the page, for the next case of a table; the guard stays as it was.
  void reset() {
    std::uint8_t* vm = page();
    // A pattern under the windows, so that restoring is seen.
    for (std::size_t i = 0; i < kPageBytes; ++i) vm[i] = static_cast<std::uint8_t>(i * 7 % 251);
    before.assign(vm, vm + pc::kVideoMemoryBytes);
  }
  static std::uint8_t at(int x, int y) { return pc::video_memory()[y * 320 + x]; }
  bool unchanged() const { return std::equal(before.begin(), before.end(), pc::video_memory()); }
  std::vector<std::uint8_t> before;
};

TEST_F(GraphWindow, SizeLimits) {
  const struct {
    int x1, y1, x2, y2;
    std::uint8_t status;
  } cases[] = {
      {0, 0, 11, 12, kWindowBadWidth},     // 12 wide
      {0, 0, 12, 11, kWindowBadHeight},    // 13 wide, 12 high
      {0, 0, 319, 50, kWindowBadWidth},    // 320 wide
      {0, 0, 318, 199, kWindowBadHeight},  // 319 wide, 200 high
      {0, 0, 200, 199, kWindowBadHeight},  // width tested first, then height
      {0, 0, 400, 400, kWindowBadWidth},   // both wrong: width reported
      {20, 20, 10, 40, kWindowBadWidth},   // corners reversed
      {0, 0, 12, 12, kWindowDone},        {0, 0, 318, 198, kWindowDone},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(draw_window(c.x1, c.y1, c.x2, c.y2), c.status) << c.x1 << " " << c.x2;
    EXPECT_EQ(unchanged(), c.status != kWindowDone) << c.x2 << " " << c.y2;
    std::uint8_t* block = reinterpret_cast<std::uint8_t*>(&block);
    std::uint8_t* const marker = block;
    reset();
    EXPECT_EQ(open_window(c.x1, c.y1, c.x2, c.y2, &block), c.status);
    if (c.status == kWindowDone) {
      close_window(c.x1, c.y1, block);
      EXPECT_TRUE(unchanged());
    } else {
      EXPECT_EQ(block, marker);
      EXPECT_TRUE(unchanged());
    }
  }
}

TEST_F(GraphWindow, FrameGrooveAndFace) {
  // 20 x 16 at (0, 0): x2 = 19, y2 = 15.
  ASSERT_EQ(draw_window(0, 0, 19, 15), kWindowDone);
  const struct {
    int x, y;
    std::uint8_t colour;
  } pixels[] = {
      // Light top and left, two pixels thick; dark bottom and right.
      {0, 0, kLight},
      {10, 0, kLight},
      {10, 1, kLight},
      {0, 8, kLight},
      {1, 8, kLight},
      {10, 15, kDark},
      {10, 14, kDark},
      {19, 8, kDark},
      {18, 8, kDark},
      // The colours meet on a diagonal at the top-right and bottom-left corners.
      {19, 0, kLight},
      {0, 15, kLight},
      {1, 14, kLight},
      {18, 1, kLight},
      {19, 1, kDark},
      {1, 15, kDark},
      {18, 2, kDark},
      {2, 14, kDark},
      // The face.
      {2, 2, kFace},
      {4, 4, kFace},
      {17, 13, kFace},
      {10, 8, kFace},
      {15, 11, kFace},
      // The groove from (5, 5) to (14, 10).
      {5, 5, kDark},
      {14, 5, kDark},
      {5, 10, kDark},
      {5, 6, kDark},
      {6, 10, kLight},
      {14, 10, kLight},
      {14, 6, kLight},
      {14, 9, kLight},
      {6, 6, kFace},
      {13, 9, kFace},
  };
  for (const auto& p : pixels) EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << ", " << p.y;
  for (int x = 5; x <= 14; ++x) EXPECT_EQ(at(x, 5), kDark) << x;
  for (int y = 6; y <= 10; ++y) EXPECT_EQ(at(5, y), kDark) << y;
  for (int x = 6; x <= 14; ++x) EXPECT_EQ(at(x, 10), kLight) << x;
  for (int y = 6; y <= 9; ++y) EXPECT_EQ(at(14, y), kLight) << y;
  // Nothing beyond the window.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (x > 19 || y > 15) {
        ASSERT_EQ(at(x, y), before[y * 320 + x]) << x << ", " << y;
      }
}

TEST_F(GraphWindow, SmallestWindowHasEveryLine) {
  ASSERT_EQ(draw_window(100, 100, 112, 112), kWindowDone);
  EXPECT_EQ(at(105, 105), kDark);   // groove top-left
  EXPECT_EQ(at(107, 107), kLight);  // groove bottom-right corner, (x2 - 5, y2 - 5)
  EXPECT_EQ(at(106, 106), kFace);
  EXPECT_EQ(at(106, 107), kLight);
  EXPECT_EQ(at(107, 106), kLight);
}

TEST_F(GraphWindow, OpenThenCloseRestoresThePage) {
  std::uint8_t* block = nullptr;
  ASSERT_EQ(open_window(30, 40, 129, 99, &block), kWindowDone);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(image_width(block), 100);
  EXPECT_EQ(image_height(block), 60);
  EXPECT_EQ(at(30, 40), kLight);
  EXPECT_FALSE(unchanged());
  close_window(30, 40, block);
  EXPECT_TRUE(unchanged());
}

TEST_F(GraphWindow, WindowsOffThePageWriteOnlyThePage) {
  // Partly off every edge: what lies on the page is drawn, nothing past it (the rest of video
  // memory stays as it was), and closing restores the page.
  const struct {
    int x1, y1;
  } corners[] = {{-50, 10}, {250, 10}, {10, -30}, {10, 170}, {-100, -100}, {300, 190}};
  for (const auto& c : corners) {
    reset();
    std::uint8_t* block = nullptr;
    ASSERT_EQ(open_window(c.x1, c.y1, c.x1 + 99, c.y1 + 59, &block), kWindowDone);
    ASSERT_TRUE(
        std::equal(before.begin() + kPageBytes, before.end(), pc::video_memory() + kPageBytes));
    close_window(c.x1, c.y1, block);
    EXPECT_TRUE(unchanged()) << c.x1 << ", " << c.y1;
  }
}

TEST_F(GraphWindow, CenterWindowSizes) {
  const struct {
    int w, h;
    std::uint8_t status;
    int x1, y1;
  } cases[] = {
      {100, 40, kWindowDone, 110, 80},  // (110, 80) to (210, 120)
      {318, 40, kWindowDone, 1, 80},    // columns 1 to 319
      {319, 40, kWindowBadWidth, 0, 0},  {40, 198, kWindowDone, 140, 1},
      {40, 199, kWindowBadHeight, 0, 0}, {11, 40, kWindowBadWidth, 0, 0},  // 12 columns
      {12, 12, kWindowDone, 154, 94},    {-5, 40, kWindowBadWidth, 0, 0},
  };
  for (const auto& c : cases) {
    reset();
    std::int16_t x = -1, y = -1;
    std::uint8_t* block = nullptr;
    EXPECT_EQ(center_window(&x, &y, &block, c.w, c.h), c.status) << c.w << " x " << c.h;
    if (c.status != kWindowDone) {
      EXPECT_EQ(x, -1);
      EXPECT_EQ(y, -1);
      EXPECT_EQ(block, nullptr);
      EXPECT_TRUE(unchanged());
      continue;
    }
    EXPECT_EQ(x, c.x1);
    EXPECT_EQ(y, c.y1);
    EXPECT_EQ(image_width(block), c.w + 1);
    EXPECT_EQ(image_height(block), c.h + 1);
    EXPECT_EQ(at(c.x1, c.y1), kLight);
    EXPECT_EQ(at(c.x1 + c.w, c.y1 + c.h), kDark);
    close_window(x, y, block);
    EXPECT_TRUE(unchanged());
  }
}

TEST_F(GraphWindow, NoMemoryForTheBackgroundDrawsNothing) {
  std::uint8_t* block = nullptr;
  fail_next_alloc();
  EXPECT_EQ(open_window(10, 10, 60, 60, &block), kWindowNoMemory);
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(unchanged());
  std::int16_t x = -1, y = -1;
  fail_next_alloc();
  EXPECT_EQ(center_window(&x, &y, &block, 50, 50), kWindowNoMemory);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(unchanged());
  close_window(0, 0, nullptr);  // nothing to put back
  EXPECT_TRUE(unchanged());
}

}  // namespace
