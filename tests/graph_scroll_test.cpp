// Scrolling and rotation of rectangles and of the whole page, checked against what each pixel
// must show, and with distances, corners and rectangles outside their ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/common.h"
#include "lib/graph.h"
#include "lib/page.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using Bytes = std::vector<std::uint8_t>;

// Moves pixels inside rectangles and over the whole page, then compares the page with one computed
// pixel by pixel. The central path is a snapshot from now(), the library call (often through
// run()), and a comparison with model() applied to that snapshot. The three kinds differ only in
// the strip the move uncovers: plain leaves its old pixels, clear fills it with the back colour,
// and rotate brings in the pixels pushed out at the opposite edge. Tests do not restore the page
// between cases, so a snapshot has to be taken just before the move it is compared with.
enum class Kind { plain, clear, rotate };

// Both corners belong to the rectangle, so its width is x2 - x1 + 1 and its height y2 - y1 + 1.
struct Rect {
  int x1, y1, x2, y2;
};

constexpr std::uint8_t kBack = 0xEE;

// The remainder of a negative number is negative or zero in C++, so size is added before the
// second remainder. With rows 20 to 80, size 61, row 19 gives -1, then 60, and so wraps to row 80.
int wrap(int v, int lo, int size) {
  return lo + ((v - lo) % size + size) % size;
}

// What the page must hold after moving the rectangle's contents by n in the direction.
Bytes model(const Bytes& old, Rect r, char direction, int n, Kind kind) {
  // Reads come from old and writes go to out, so overlapping source and target cannot disturb each
  // other. The rectangle must already lie on the page with its corners in order, because the
  // indexes are not checked here.
  Bytes out = old;
  const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      // Works backwards from the target: after a move up by n, a pixel shows what was n rows below
      // it, hence the plus for 'u' and 'l'.
      int sx = x, sy = y;
      if (direction == 'u') sy += n;
      if (direction == 'd') sy -= n;
      if (direction == 'l') sx += n;
      if (direction == 'r') sx -= n;
      const bool inside = sx >= r.x1 && sx <= r.x2 && sy >= r.y1 && sy <= r.y2;
      std::uint8_t& p = out[y * 320 + x];
      if (inside) {
        // For plain, neither this nor a later branch applies to the strip, and the pixel keeps the
        // value copied from old.
        p = old[sy * 320 + sx];
      } else if (kind == Kind::clear) {
        p = kBack;
      } else if (kind == Kind::rotate) {
        p = old[wrap(sy, r.y1, h) * 320 + wrap(sx, r.x1, w)];
      }
    }
  }
  return out;
}

class GraphScrollTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Modulo 256, each row is the one above plus 193, so no vertical shift of 1 to 199 rows leaves
    // a pixel of this pattern with its old value.
    for (std::size_t i = 0; i < kPageBytes; ++i)
      page()[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    // The clearing scrolls take their fill colour from this global, and model() expects the same
    // value in the strip.
    _attr_back_color = kBack;
  }
  void TearDown() override {
    _attr_back_color = 0;
    ScreenTest::TearDown();
  }
  static Bytes now() { return Bytes(page(), page() + kPageBytes); }
  static void run(Kind kind, Rect r, char d, int n) {
    const auto x1 = static_cast<std::int16_t>(r.x1), y1 = static_cast<std::int16_t>(r.y1);
    const auto x2 = static_cast<std::int16_t>(r.x2), y2 = static_cast<std::int16_t>(r.y2);
    const auto dir = static_cast<std::uint8_t>(d);
    const auto dist = static_cast<std::int16_t>(n);
    if (kind == Kind::plain) scroll(x1, y1, x2, y2, dir, dist);
    if (kind == Kind::clear) scroll_clear(x1, y1, x2, y2, dir, dist);
    if (kind == Kind::rotate) rotate(x1, y1, x2, y2, dir, dist);
  }
};

const char* name(Kind k) {
  return k == Kind::plain ? "scroll" : k == Kind::clear ? "scroll_clear" : "rotate";
}

TEST_F(GraphScrollTest, EveryDirectionMovesTheRectangleAndTreatsTheStripByKind) {
  const Rect rects[] = {{10, 20, 100, 80}, {0, 0, 319, 199}, {311, 190, 319, 199}, {5, 5, 6, 6}};
  for (const Kind kind : {Kind::plain, Kind::clear, Kind::rotate}) {
    for (const Rect& r : rects) {
      for (const char d : {'u', 'd', 'l', 'r'}) {
        // Distances run along the direction of movement: height for 'u' and 'd', width for 'l' and
        // 'r'. The first rectangle is 61 high, so it moves up by 1, 30 and 60; at 60 only one row
        // of the old contents is still carried over.
        const int size = d == 'u' || d == 'd' ? r.y2 - r.y1 + 1 : r.x2 - r.x1 + 1;
        for (const int n : {1, size / 2, size - 1}) {
          if (n < 1) continue;
          const Bytes before = now();
          run(kind, r, d, n);
          ASSERT_EQ(now(), model(before, r, d, n, kind))
              << name(kind) << " " << d << " by " << n << " in " << r.x1 << "," << r.y1 << "-"
              << r.x2 << "," << r.y2;
        }
      }
    }
  }
}

TEST_F(GraphScrollTest, TheFourScrollsAreTheDirectionsOfScroll) {
  const Rect r{30, 40, 200, 150};
  using Fn = void (*)(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t);
  const std::pair<char, Fn> ops[] = {
      {'u', scroll_up}, {'d', scroll_down}, {'l', scroll_left}, {'r', scroll_right}};
  for (const auto& [d, fn] : ops) {
    const Bytes before = now();
    fn(30, 40, 200, 150, 9);
    EXPECT_EQ(now(), model(before, r, d, 9, Kind::plain)) << d;
  }
}

TEST_F(GraphScrollTest, UnknownDirectionsChangeNothing) {
  const Bytes before = now();
  // The rectangle is on the page and 3 is a valid distance, so only the direction can be the
  // reason that nothing moves.
  for (const Kind kind : {Kind::plain, Kind::clear, Kind::rotate}) {
    for (const char d : {'U', 'x', 'D', '\0'}) run(kind, {10, 10, 100, 100}, d, 3);
  }
  EXPECT_EQ(now(), before);
}

TEST_F(GraphScrollTest, RotationsComeBackToWhereTheyStarted) {
  const Bytes before = now();
  const Rect r{17, 33, 140, 71};
  // The rectangle is 39 rows high, so 39 rotations by one row bring each row round to its start.
  for (int i = 0; i < r.y2 - r.y1 + 1; ++i) rotate(17, 33, 140, 71, 'u', 1);
  EXPECT_EQ(now(), before) << "up by 1, h times";
  // The width is 124, so 123 is the largest distance short of a full turn. Vertically, the
  // remainder by the height 39 turns it into 6.
  for (const int n : {1, 5, 123}) {
    rotate(17, 33, 140, 71, 'l', static_cast<std::int16_t>(n));
    rotate(17, 33, 140, 71, 'r', static_cast<std::int16_t>(n));
    EXPECT_EQ(now(), before) << "left and right by " << n;
    rotate(17, 33, 140, 71, 'd', static_cast<std::int16_t>(n % 39));
    rotate(17, 33, 140, 71, 'u', static_cast<std::int16_t>(n % 39));
    EXPECT_EQ(now(), before) << "down and up by " << n % 39;
  }
}

TEST_F(GraphScrollTest, ClearingUpBy8OverThePageFillsTheBottomRows) {
  const Bytes before = now();
  scroll_clear(0, 0, 319, 199, 'u', 8);
  EXPECT_TRUE(std::equal(before.begin() + 8 * 320, before.end(), page()));
  EXPECT_TRUE(std::all_of(page() + 192 * 320, page() + kPageBytes,
                          [](std::uint8_t b) { return b == kBack; }));
}

TEST_F(GraphScrollTest, DistancesOutsideTheRectangle) {
  const Rect r{40, 50, 139, 99};  // 100 wide, 50 high
  struct Case {
    Kind kind;
    char d;
    int n;
    Kind as_kind;  // what it must equal
    int as_n;      // 0: the page unchanged
  };
  // Distances of 0 or less change nothing for any kind. From the full size on, plain still changes
  // nothing, clear blanks the whole rectangle, and rotate uses the remainder: 53 over 50 rows acts
  // as 3, and 1007 over 100 columns as 7.
  const Case cases[] = {
      {Kind::plain, 'u', 0, Kind::plain, 0},      {Kind::plain, 'l', -3, Kind::plain, 0},
      {Kind::clear, 'd', 0, Kind::clear, 0},      {Kind::rotate, 'r', -1, Kind::rotate, 0},
      {Kind::plain, 'u', 50, Kind::plain, 0},     {Kind::plain, 'l', 32767, Kind::plain, 0},
      {Kind::clear, 'u', 50, Kind::clear, 49},    {Kind::clear, 'r', 500, Kind::clear, 99},
      {Kind::rotate, 'u', 50, Kind::rotate, 0},   {Kind::rotate, 'd', 53, Kind::rotate, 3},
      {Kind::rotate, 'l', 1007, Kind::rotate, 7},
  };
  for (const Case& c : cases) {
    const Bytes before = now();
    run(c.kind, r, c.d, c.n);
    Bytes expected = c.as_n == 0 ? before : model(before, r, c.d, c.as_n, c.as_kind);
    // Both clear cases with a nonzero as_n move by at least the full size, so the model's result
    // for 49 or 99 is overwritten across all 100 columns of each row.
    if (c.kind == Kind::clear && c.as_n > 0) {
      // Everything left: the whole rectangle is the uncovered strip.
      for (int y = r.y1; y <= r.y2; ++y) std::fill_n(expected.begin() + y * 320 + r.x1, 100, kBack);
    }
    EXPECT_EQ(now(), expected) << name(c.kind) << " " << c.d << " by " << c.n;
  }
}

TEST_F(GraphScrollTest, ReversedCornersAndRectanglesOffThePage) {
  Bytes before = now();
  rotate(100, 90, 20, 10, 'l', 7);
  EXPECT_EQ(now(), model(before, {20, 10, 100, 90}, 'l', 7, Kind::rotate)) << "reversed";
  before = now();
  scroll_clear(-50, 150, 400, 260, 'd', 20);
  // The distance applies to the rectangle after cutting: 50 rows remain, 150 to 199, and moving
  // down by 20 clears rows 150 to 169.
  EXPECT_EQ(now(), model(before, {0, 150, 319, 199}, 'd', 20, Kind::clear)) << "cut to the page";
  before = now();
  // These end at column -1 and start at column 320, the nearest columns outside the page on either
  // side.
  rotate(-30, -30, -1, 100, 'u', 2);
  rotate(320, 0, 400, 100, 'u', 2);
  EXPECT_EQ(now(), before) << "beside the page";
}

TEST_F(GraphScrollTest, RotateWithoutMemoryChangesNothing) {
  const Bytes before = now();
  // Rotation needs a buffer; when it cannot get one, it must give up with every pixel still in
  // place.
  fail_next_alloc();
  rotate(0, 0, 319, 199, 'd', 10);
  EXPECT_EQ(now(), before);
}

TEST_F(GraphScrollTest, WholePageScrolls) {
  struct Case {
    bool up;
    int n;
  };
  for (const Case c : {Case{true, 0}, Case{true, 1}, Case{true, 199}, Case{true, 200},
                       Case{true, 201}, Case{true, -5}, Case{false, 0}, Case{false, 1},
                       Case{false, 100}, Case{false, 200}, Case{false, 32767}}) {
    const Bytes before = now();
    if (c.up) {
      scroll_up_screen(static_cast<std::int16_t>(c.n));
    } else {
      scroll_down_screen(static_cast<std::int16_t>(c.n));
    }
    // Only 1 to 199 move the page. Any other distance becomes 0, for which model() returns the
    // snapshot unchanged.
    const int n = c.n >= 1 && c.n <= 199 ? c.n : 0;
    const Bytes expected = model(before, {0, 0, 319, 199}, c.up ? 'u' : 'd', n, Kind::plain);
    EXPECT_EQ(now(), expected) << (c.up ? "up " : "down ") << c.n;
  }
  // Down by 1: row 1 holds the old row 0 in full, its first two pixels too.
  const Bytes before = now();
  scroll_down_screen(1);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 320, page() + 320));
  // The uncovered top row is not cleared, so the old row 0 now appears twice.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 320, page()));
}

TEST_F(GraphScrollTest, OffScreenPagesAreScrolledWithoutTouchingTheScreen) {
  ASSERT_EQ(init_page(1), 0);
  std::fill_n(page_pointer(1), kPageBytes, 0);
  // The only nonzero pixel of page 1, at column 3 of row 5; rotating up by 5 must bring it to row
  // 0, index 3.
  page_pointer(1)[5 * 320 + 3] = 9;
  const Bytes screen = now();
  // Selects the page that rotate works on. It goes back to 0 before the checks and before
  // close_page.
  _page_number = 1;
  rotate(0, 0, 319, 199, 'u', 5);
  _page_number = 0;
  EXPECT_EQ(page_pointer(1)[3], 9);
  EXPECT_EQ(now(), screen);
  close_page();
}

}  // namespace
