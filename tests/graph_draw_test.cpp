// Pixels, lines, boxes and bars in the current page, and their keeping to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "lib/graph.h"
#include "lib/page.h"
#include "platform/vga.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using Point = std::pair<int, int>;
using Points = std::set<Point>;

// drawn() finds pixels by their difference from this colour, so whatever a test draws has to
// differ from it: kInk does, and so does an inverted background, 0x40 ^ 0xFF = 0xBF.
constexpr std::uint8_t kBack = 0x40;
constexpr std::uint8_t kInk = 0x0C;

// Reads the video memory directly, so that the drawing tests do not lean on get_pixel. Nothing
// checks the range: x must be 0 to 319 and y 0 to 199.
std::uint8_t at(int x, int y) {
  return pc::video_memory()[y * 320 + x];
}

// Pixels that are no longer the background.
Points drawn() {
  // A set hides the order of drawing and a pixel written twice in one colour. An inversion done
  // twice does show, because the pixel is back at kBack and missing here.
  Points p;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (at(x, y) != kBack) p.insert({x, y});
  return p;
}

class GraphDraw : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // After the base set-up, so that every test starts with drawn() empty.
    fill_page(kBack);
  }
};

struct DrawCase {
  const char* name;
  std::function<void()> draw;
  // The complete expected result, not a sample: an empty set means that the call must leave the
  // page untouched.
  Points pixels;
};

// Each case drawn on a clear page gives exactly its pixels.
void expect_draws(const std::vector<DrawCase>& cases) {
  for (const DrawCase& c : cases) {
    // A direct fill keeps the reset independent of the library's own clear_screen. It stops at the
    // page end, so a stray write behind the page by an earlier case is not wiped out.
    std::fill(pc::video_memory(), pc::video_memory() + kPageBytes, kBack);
    c.draw();
    EXPECT_EQ(drawn(), c.pixels) << c.name;
  }
}

// Both ends are included, and x1 > x2 gives an empty set, so expected pixels are written with
// ordered ends even where the call under test has them reversed.
Points row(int x1, int x2, int y) {
  Points p;
  for (int x = x1; x <= x2; ++x) p.insert({x, y});
  return p;
}

Points column(int x, int y1, int y2) {
  Points p;
  for (int y = y1; y <= y2; ++y) p.insert({x, y});
  return p;
}

Points area(int x1, int y1, int x2, int y2) {
  Points p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
  return p;
}

// (0, 0) to (n - 1, n - 1).
Points diagonal(int n) {
  Points p;
  for (int i = 0; i < n; ++i) p.insert({i, i});
  return p;
}

// The union of two shapes; corners they share count once. The left operand is a copy, so neither
// argument changes.
Points operator+(Points a, const Points& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_F(GraphDraw, PixelsSetAndRead) {
  put_pixel(0, 0, 1);
  put_pixel(319, 199, 2);
  put_pixel(17, 33, 3);
  EXPECT_EQ(get_pixel(0, 0), 1);
  EXPECT_EQ(get_pixel(319, 199), 2);
  EXPECT_EQ(get_pixel(17, 33), 3);
  EXPECT_EQ(at(17, 33), 3);
  EXPECT_EQ(drawn().size(), 3u);
  // Off the page nothing is read: 0.
  for (const auto& [x, y] :
       std::vector<Point>{{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-32768, 32767}}) {
    // Zero differs from kBack, so a read that slipped through shows: (320, 0) taken as a bare
    // offset is 320, which is pixel (0, 1) and holds 0x40.
    EXPECT_EQ(get_pixel(x, y), 0) << x << ", " << y;
  }
}

TEST_F(GraphDraw, ClearScreenFillsOnlyTheCurrentPage) {
  clear_screen(9);
  EXPECT_EQ(drawn().size(), 64000u);
  EXPECT_EQ(at(319, 199), 9);

  ASSERT_EQ(init_page(1), 0);
  _page_number = 1;
  clear_screen(3);
  // Back to page 0 before the checks, so that the page selection does not outlive this part of the
  // test.
  _page_number = 0;
  EXPECT_EQ(at(0, 0), 9);
  EXPECT_EQ(page_pointer(1)[63999], 3);
  close_page();
}

TEST_F(GraphDraw, LineListedPixels) {
  const Points listed = {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12},
                         {16, 13}, {17, 13}, {18, 14}, {19, 14}, {20, 15}};
  line(10, 10, 20, 15, kInk);
  EXPECT_EQ(drawn(), listed);
  clear_screen(kBack);
  // At x = 19 the exact y is 14.5. Both directions must settle on 14, so the rounding of a half
  // may not depend on which end comes first.
  line(20, 15, 10, 10, kInk);
  EXPECT_EQ(drawn(), listed);
}

TEST_F(GraphDraw, LineShapes) {
  // Halves go to the left end's row here too: at x = 11 the exact y is 14.5 and the pixel is at
  // 15, as 10.5 goes to 10 on the falling line.
  const Points rising = {{10, 15}, {11, 15}, {12, 14}, {13, 14}, {14, 13}, {15, 13},
                         {16, 12}, {17, 12}, {18, 11}, {19, 11}, {20, 10}};
  const struct {
    const char* name;
    int x1, y1, x2, y2;
    Points pixels;
  } cases[] = {
      {"point", 5, 5, 5, 5, {{5, 5}}},
      {"column", 5, 5, 5, 9, column(5, 5, 9)},
      {"column upwards", 5, 9, 5, 5, column(5, 5, 9)},
      {"row", 9, 3, 2, 3, row(2, 9, 3)},
      {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {"diagonal", 3, 4, 7, 8, {{3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}},
      // A line rising to the right is drawn between its points: the mirror of the falling one.
      {"rising", 10, 15, 20, 10, rising},
      {"rising reversed", 20, 10, 10, 15, rising},
      {"rising steep", 0, 5, 2, 0, {{0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},
  };
  for (const auto& c : cases) {
    clear_screen(kBack);
    line(c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(drawn(), c.pixels) << c.name;
  }
}

TEST_F(GraphDraw, DiagonalLineIsLineCross) {
  line(30, 40, 90, 100, kInk);
  const Points by_line = drawn();
  clear_screen(kBack);
  // line takes two end points, both drawn, while line_cross takes a count: 90 - 30 + 1 = 61.
  line_cross(30, 40, 61, kInk);
  EXPECT_EQ(drawn(), by_line);
  EXPECT_EQ(by_line.size(), 61u);
}

TEST_F(GraphDraw, StraightLinesOfLength) {
  line_horiz(3, 4, 5, kInk);
  line_vert(50, 60, 3, kInk);
  line_cross(100, 100, 3, kInk);
  // Length 0 draws nothing, not even the starting pixel; a pixel at (3, 20) would break the
  // comparison below.
  line_horiz(3, 20, 0, kInk);
  line_vert(3, 20, 0, kInk);
  line_cross(3, 20, 0, kInk);
  const Points cross = {{100, 100}, {101, 101}, {102, 102}};
  EXPECT_EQ(drawn(), row(3, 7, 4) + column(50, 60, 62) + cross);
}

TEST_F(GraphDraw, BoxOutline) {
  box(0, 0, 3, 2, kInk);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(drawn(), (row(0, 3, 0) + Points{{0, 1}, {3, 1}} + row(0, 3, 2)));
  EXPECT_EQ(at(1, 1), kBack);
  EXPECT_EQ(at(2, 1), kBack);
}

TEST_F(GraphDraw, BoxXorInvertsTheOutlineOnce) {
  box_xor(10, 10, 14, 13);
  // Each corner lies on two sides but may be inverted only once, or it would return to kBack and
  // be missing from the outline.
  const Points outline =
      row(10, 14, 10) + Points{{10, 11}, {14, 11}, {10, 12}, {14, 12}} + row(10, 14, 13);
  EXPECT_EQ(drawn(), outline);
  for (const auto& [x, y] : outline) EXPECT_EQ(at(x, y), kBack ^ 0xFF);
  box_xor(10, 10, 14, 13);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(GraphDraw, BoxXorOfOneColumnInvertsItsEnds) {
  box_xor(7, 0, 7, 4);
  // The left and right sides coincide in one column. Rows 1 to 3, inverted once for each side, end
  // up as they were; only the two ends stay inverted.
  EXPECT_EQ(drawn(), (Points{{7, 0}, {7, 4}}));
}

TEST_F(GraphDraw, FlatAndReversedRectangles) {
  expect_draws({
      // One row: its pixels once, so that box_xor inverts them.
      {"box one row", [] { box(5, 5, 9, 5, kInk); }, row(5, 9, 5)},
      {"box_xor one row", [] { box_xor(5, 5, 9, 5); }, row(5, 9, 5)},
      {"box two rows", [] { box(5, 5, 9, 6, kInk); }, row(5, 9, 5) + row(5, 9, 6)},
      {"box reversed", [] { box(3, 2, 0, 0, kInk); },
       row(0, 3, 0) + Points{{0, 1}, {3, 1}} + row(0, 3, 2)},
      {"box_xor reversed", [] { box_xor(7, 4, 7, 0); }, {{7, 0}, {7, 4}}},
      {"bar reversed", [] { bar(6, 6, 5, 5, kInk); }, area(5, 5, 6, 6)},
      {"bar one pixel", [] { bar(8, 8, 8, 8, kInk); }, {{8, 8}}},
      {"bar_xor reversed", [] { bar_xor(6, 5, 5, 5); }, row(5, 6, 5)},
      {"bar_shade reversed", [] { bar_shade(5, 6, 5, 5, 1); }, column(5, 5, 6)},
  });
}

TEST_F(GraphDraw, Bars) {
  bar(10, 20, 12, 21, kInk);
  EXPECT_EQ(drawn(), row(10, 12, 20) + row(10, 12, 21));
  // Overlaps the bar at 11 and 12 and the background at 13, so both colours are inverted and then
  // restored by the second call.
  bar_xor(11, 20, 13, 20);
  EXPECT_EQ(at(11, 20), kInk ^ 0xFF);
  EXPECT_EQ(at(13, 20), kBack ^ 0xFF);
  bar_xor(11, 20, 13, 20);
  EXPECT_EQ(at(11, 20), kInk);
  EXPECT_EQ(at(13, 20), kBack);

  put_pixel(50, 50, 250);
  put_pixel(51, 50, 3);
  bar_shade(50, 50, 51, 50, 16);
  // The shade is added to each pixel and wraps at 256: 250 + 16 = 266 gives 10, while 3 + 16 gives
  // 19.
  EXPECT_EQ(at(50, 50), 10);
  EXPECT_EQ(at(51, 50), 19);
}

// Every primitive drawn across every edge of the page: the part on the page exactly, nothing
// past it (the guard of the fixture checks the video memory behind the page).
TEST_F(GraphDraw, KeptToThePageAtEveryEdge) {
  // Shapes are cut, not moved or squeezed onto the page. line_horiz from -5 with length 8 covers
  // -5 to 2 and leaves 0 to 2; a box side beyond the edge vanishes instead of appearing on the
  // border column. The far cases use the 16-bit limits, where sums and differences of coordinates
  // can leave that range: 32767 - (-32768) is 65535.
  expect_draws({
      {"pixel left", [] { put_pixel(-1, 5, kInk); }, {}},
      {"pixel right", [] { put_pixel(320, 5, kInk); }, {}},
      {"pixel above", [] { put_pixel(5, -1, kInk); }, {}},
      {"pixel below", [] { put_pixel(5, 200, kInk); }, {}},
      {"horiz left", [] { line_horiz(-5, 10, 8, kInk); }, row(0, 2, 10)},
      {"horiz right", [] { line_horiz(315, 10, 30, kInk); }, row(315, 319, 10)},
      {"horiz below", [] { line_horiz(0, 200, 30, kInk); }, {}},
      {"horiz far", [] { line_horiz(-32768, 199, 32767, kInk); }, {}},
      {"vert above", [] { line_vert(7, -3, 5, kInk); }, column(7, 0, 1)},
      {"vert below", [] { line_vert(7, 197, 10, kInk); }, column(7, 197, 199)},
      {"vert right", [] { line_vert(320, 0, 10, kInk); }, {}},
      {"cross corner", [] { line_cross(-2, -1, 5, kInk); }, {{0, 1}, {1, 2}, {2, 3}}},
      {"cross bottom right",
       [] { line_cross(317, 196, 10, kInk); },
       {{317, 196}, {318, 197}, {319, 198}}},
      {"line through", [] { line(-10, 100, 330, 100, kInk); }, row(0, 319, 100)},
      {"line corner", [] { line(318, 198, 322, 202, kInk); }, {{318, 198}, {319, 199}}},
      {"line far", [] { line(-32768, -32768, 32767, 32767, kInk); }, diagonal(200)},
      {"box around", [] { box(-1, -1, 320, 200, kInk); }, {}},
      {"box edges", [] { box(-1, 0, 320, 199, kInk); }, row(0, 319, 0) + row(0, 319, 199)},
      {"box right", [] { box(318, 5, 325, 7, kInk); },
       row(318, 319, 5) + Points{{318, 6}} + row(318, 319, 7)},
      {"bar all", [] { bar(-100, -100, 400, 300, kInk); }, area(0, 0, 319, 199)},
      {"bar off", [] { bar(320, 0, 400, 10, kInk); }, {}},
      {"bar_xor bottom", [] { bar_xor(0, 199, 1, 250); }, row(0, 1, 199)},
      {"bar_shade top", [] { bar_shade(10, -5, 10, 0, 1); }, {{10, 0}}},
      {"box_xor left", [] { box_xor(-3, 10, 0, 12); }, {{0, 10}, {0, 11}, {0, 12}}},
  });
}

}  // namespace
