// Sprite drawing into a page: opaque, transparent, silhouette, stencil, logical, enlarged, cut,
// and clipped at every edge of the page and the clip window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/common.h"
#include "lib/image.h"
#include "lib/page.h"
#include "platform/memory.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;

// An image block in test memory: pixel (c, r) = f(c, r).
template <class F>
std::vector<std::uint8_t> block(int w, int h, F f) {
  // The block starts with a four-byte header, width then height, each low byte first, and the
  // pixels follow row by row without gaps. A 40 x 10 block therefore takes 404 bytes and its last
  // pixel is b[403].
  std::vector<std::uint8_t> b(4 + w * h);
  b[0] = static_cast<std::uint8_t>(w);
  b[1] = static_cast<std::uint8_t>(w >> 8);
  b[2] = static_cast<std::uint8_t>(h);
  b[3] = static_cast<std::uint8_t>(h >> 8);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) b[4 + r * w + c] = static_cast<std::uint8_t>(f(c, r));
  return b;
}

std::vector<std::uint8_t> solid(int w, int h, int colour) {
  return block(w, h, [colour](int, int) { return colour; });
}

// Pixel values that tell block columns and rows apart (never 255).
int coded(int c, int r) {
  // Values run from 1 to 250, so a coded pixel never equals the page's kBack (252) or the
  // transparent 255, and drawing one on a fresh page shows in changed(). The codes repeat in
  // larger blocks: (10, 15) gives 250 % 250 + 1 = 1, the same as (0, 0).
  return (r * 16 + c) % 250 + 1;
}

// Gives each test page 1 as the page drawn on, filled with kBack, and a copy of it in `before`. A
// test that repaints the page with another pattern has to take `before` again, or changed() counts
// the repainting too.
class ImageDraw : public MachineTest {
 protected:
  void SetUp() override {
    // The clip window and the attribute colours are globals that tests change, so they are set
    // afresh here.
    set_clip_window(0, 0, 319, 199);
    _attr_null_color = 255;
    _attr_shade_color = 0;
    init_page(1);
    _page_number = 1;
    page = page_pointer(1);
    std::fill(page, page + kPageBytes, kBack);
    // Taken after the fill, so that changed() starts at 0.
    before.assign(page, page + kPageBytes);
  }
  void TearDown() override {
    _page_number = 0;
    close_page();
  }
  // There is no bounds check: x = 320 would read column 0 of the next row, so callers keep to
  // columns 0-319 and rows 0-199.
  std::uint8_t at(int x, int y) const { return page[y * 320 + x]; }
  // Number of page pixels that differ from before the drawing.
  int changed() const {
    int n = 0;
    // Values are compared, not writes: a pixel drawn in the colour it already had is not counted.
    for (unsigned i = 0; i < kPageBytes; ++i) n += page[i] != before[i];
    return n;
  }
  static constexpr std::uint8_t kBack = 252;  // no coded() value
  std::uint8_t* page = nullptr;
  std::vector<std::uint8_t> before;
};

TEST_F(ImageDraw, GetImageThenCopyPutLeavesThePageUnchanged) {
  // Neighbours in a row differ by 7 and neighbours in a column by 193 (320 * 7 + 1, modulo 256),
  // so a block put back one pixel off would change the page.
  for (unsigned i = 0; i < kPageBytes; ++i) page[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  before.assign(page, page + kPageBytes);
  std::uint8_t* b = nullptr;
  // Both corners belong to the rectangle: columns 10 to 49 make 40 and rows 20 to 29 make 10.
  get_image(10, 20, 49, 29, &b);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(image_width(b), 40);
  EXPECT_EQ(image_height(b), 10);
  EXPECT_EQ(b[4], at(10, 20));
  EXPECT_EQ(b[4 + 40 * 10 - 1], at(49, 29));
  copy_put(10, 20, b);
  EXPECT_EQ(changed(), 0);
  // The caller owns the block that get_image made and frees it.
  pc::far_free(b);
}

TEST_F(ImageDraw, GetImageRefusesWhatCannotBeABlockAndLeavesTheVariable) {
  std::uint8_t sentinel = 0;
  // The first two rectangles have their right or bottom edge before the opposite one. The others
  // are too large: 256 x 256 is 65536 pixels, one more than 16 bits can count, and the last is 601
  // x 201.
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{10, 10, 9, 20}, {10, 10, 20, 9}, {0, 0, 255, 255}, {-300, 0, 300, 200}};
  for (const Case& c : cases) {
    // Pointing at the sentinel instead of null makes a null stored on refusal show up as well.
    std::uint8_t* b = &sentinel;
    get_image(c.x1, c.y1, c.x2, c.y2, &b);
    EXPECT_EQ(b, &sentinel) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(ImageDraw, GetImageWithoutMemoryLeavesTheVariable) {
  std::uint8_t sentinel = 0;
  std::uint8_t* b = &sentinel;
  // Makes the allocation inside get_image fail, so this has to come directly before that call.
  fail_next_alloc();
  get_image(0, 0, 9, 9, &b);
  EXPECT_EQ(b, &sentinel);
  EXPECT_EQ(changed(), 0);
}

TEST_F(ImageDraw, GetImageOffThePageReadsZerosThere) {
  page[0] = 9;
  std::uint8_t* b = nullptr;
  // The rectangle is 3 x 2 and page pixel (0, 0) is its bottom right corner, hence five zeros and
  // then the 9.
  get_image(-2, -1, 0, 0, &b);
  ASSERT_NE(b, nullptr);
  const std::uint8_t expected[] = {0, 0, 0, 0, 0, 9};
  EXPECT_EQ(std::vector<std::uint8_t>(b + 4, b + 10),
            std::vector<std::uint8_t>(expected, expected + 6));
  pc::far_free(b);
}

// Colour 255 is the transparent colour set in SetUp, so all four variants have to skip the whole
// block.
TEST_F(ImageDraw, AllTransparentBlockDrawsNothing) {
  const auto b = solid(16, 16, 255);
  char_put(10, 10, b.data());
  char_put_clip(10, 10, b.data());
  char_put_shade(10, 10, b.data());
  char_put_shade_clip(10, 10, b.data());
  EXPECT_EQ(changed(), 0);
}

TEST_F(ImageDraw, TransparentAndSilhouetteDrawOnlyNonTransparentPixels) {
  // A checkerboard of colour 5 and transparent pixels, wider than a vector of lanes.
  const auto b = block(37, 3, [](int c, int r) { return (c + r) % 2 ? 255 : 5; });
  char_put(3, 4, b.data());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 37; ++c) EXPECT_EQ(at(3 + c, 4 + r), (c + r) % 2 ? kBack : 5);
  // The silhouette takes this colour in place of the block's own 5.
  _attr_shade_color = 66;
  char_put_shade(3, 10, b.data());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 37; ++c) EXPECT_EQ(at(3 + c, 10 + r), (c + r) % 2 ? kBack : 66);
  // Of the 111 pixels, 19 + 18 + 19 = 56 are not transparent, and the block was drawn twice at
  // separate places.
  EXPECT_EQ(changed(), 2 * 56);
}

TEST_F(ImageDraw, PutImageModes) {
  const auto b = solid(4, 2, 0x0C);
  std::fill(page, page + kPageBytes, 0x0A);
  // With 0x0C drawn on 0x0A, 'a' gives the bitwise and (0x08), 'c' the block's own colour, 'o' the
  // or (0x0E) and 'x' the exclusive or (0x06). For 'q' the expected result is 0xFF, whatever the
  // two operands would combine to.
  struct Case {
    char mode;
    std::uint8_t expected;
  } cases[] = {{'a', 0x08}, {'c', 0x0C}, {'o', 0x0E}, {'x', 0x06}, {'q', 0xFF}};
  for (const Case& c : cases) {
    // The logical modes combine with what the page holds, so the result of the previous mode must
    // be cleared first.
    std::fill(page, page + kPageBytes, 0x0A);
    put_image(100, 50, b.data(), static_cast<std::uint8_t>(c.mode));
    EXPECT_EQ(at(100, 50), c.expected) << c.mode;
    EXPECT_EQ(at(103, 51), c.expected) << c.mode;
    // The 4 x 2 block ends at (103, 51); this pixel and the one below are the first beyond its
    // right and bottom edges.
    EXPECT_EQ(at(104, 51), 0x0A) << c.mode;
    EXPECT_EQ(at(100, 52), 0x0A) << c.mode;
  }
}

TEST_F(ImageDraw, XorTwiceRestoresThePage) {
  for (unsigned i = 0; i < kPageBytes; ++i) page[i] = static_cast<std::uint8_t>(i);
  before.assign(page, page + kPageBytes);
  const auto b = block(20, 20, coded);
  put_image(5, 5, b.data(), 'x');
  // Without this check, a put_image that drew nothing would pass the test.
  EXPECT_GT(changed(), 0);
  put_image(5, 5, b.data(), 'x');
  EXPECT_EQ(changed(), 0);
}

TEST_F(ImageDraw, Stencils) {
  const auto b = solid(10, 10, 3);
  // The page under the block: left half colour kBack, right half colour 9.
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) page[y * 320 + x] = 9;
  before.assign(page, page + kPageBytes);
  stencil_put(0, 0, b.data(), kBack);  // writes where the page is not kBack
  for (int x = 0; x < 10; ++x) EXPECT_EQ(at(x, 4), x < 5 ? kBack : 3);

  std::fill(page, page + kPageBytes, kBack);
  before.assign(page, page + kPageBytes);
  stencil_put(0, 0, b.data(), kBack);
  EXPECT_EQ(changed(), 0);
  // The opposite stencil writes where the page does hold the given colour, so here all 100 pixels
  // are drawn.
  stencil_put_opp(0, 0, b.data(), kBack);
  EXPECT_EQ(changed(), 100);
}

TEST_F(ImageDraw, ImageScale) {
  const auto b = block(3, 2, coded);
  // Each block pixel becomes 2 wide and 3 high, making 6 x 6. Page pixel (15, 14) is offset (5,
  // 4), which comes from block pixel (2, 1).
  image_scale(10, 10, b.data(), 2, 3);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(at(10 + x, 10 + y), coded(x / 2, y / 3));
  EXPECT_EQ(changed(), 36);

  // One by one draws as copy_put.
  std::vector<std::uint8_t> scaled(page, page + kPageBytes);
  std::fill(page, page + kPageBytes, kBack);
  image_scale(40, 40, b.data(), 1, 1);
  std::vector<std::uint8_t> once(page, page + kPageBytes);
  std::fill(page, page + kPageBytes, kBack);
  copy_put(40, 40, b.data());
  EXPECT_EQ(once, std::vector<std::uint8_t>(page, page + kPageBytes));
}

TEST_F(ImageDraw, ImageScaleStopsAtTheBottomRow) {
  const auto b = block(2, 2, coded);
  // Enlarged, the block would cover rows 198 to 203. Rows 198 and 199 both come from block row 0,
  // so 2 columns by 2 rows are drawn.
  image_scale(0, 198, b.data(), 1, 3);
  EXPECT_EQ(at(0, 198), coded(0, 0));
  EXPECT_EQ(at(1, 199), coded(1, 0));
  EXPECT_EQ(changed(), 4);
}

TEST_F(ImageDraw, ImageScaleKeepsToThePageSides) {
  const auto b = block(4, 4, coded);
  // Page row 0 is enlarged row 5, which is block row 2.
  image_scale(-3, -5, b.data(), 2, 2);
  EXPECT_EQ(at(0, 0), coded(1, 2));  // page column 0 is enlarged column 3, block column 1
  // Block column 0 covers page columns 316-318 and column 1 starts at 319, the last one. Anything
  // running past it would wrap to column 0 of the next row, which the last check looks at.
  image_scale(316, 100, b.data(), 3, 1);
  EXPECT_EQ(at(319, 100), coded(1, 0));
  EXPECT_EQ(at(0, 101), kBack);
}

TEST_F(ImageDraw, CharPutCutDrawsThePartWhereItLies) {
  const auto b = block(16, 16, coded);
  char_put_cut(50, 60, b.data(), 0, 0, 16, 16);
  std::vector<std::uint8_t> cut(page, page + kPageBytes);
  std::fill(page, page + kPageBytes, kBack);
  char_put(50, 60, b.data());
  EXPECT_EQ(cut, std::vector<std::uint8_t>(page, page + kPageBytes));

  std::fill(page, page + kPageBytes, kBack);
  before.assign(page, page + kPageBytes);
  // The numbers are the part's first column and row, then its width and height. The part keeps its
  // place within the block, so it starts at (54, 62) and not at (50, 60).
  char_put_cut(50, 60, b.data(), 4, 2, 3, 5);
  EXPECT_EQ(changed(), 15);
  EXPECT_EQ(at(54, 62), coded(4, 2));
  EXPECT_EQ(at(56, 66), coded(6, 6));
}

TEST_F(ImageDraw, CharPutCutReadsNothingOutsideTheBlock) {
  const auto b = block(8, 8, coded);
  // From (6, 6) a block of 8 x 8 has just two columns and two rows left, whatever size is asked
  // for.
  char_put_cut(50, 60, b.data(), 6, 6, 100, 100);
  EXPECT_EQ(changed(), 4);
  // The part spans -3 to 0 both ways, so block pixel (0, 0) alone is real. It adds one to the four
  // pixels already drawn.
  char_put_cut(50, 60, b.data(), -3, -3, 4, 4);
  EXPECT_EQ(at(50, 60), coded(0, 0));
  EXPECT_EQ(changed(), 5);
}

// Where a 16 x 16 block lands under char_put_clip with the whole screen as the window.
struct ClipCase {
  int x, y;
  int first_col, cols;  // block columns drawn
  int first_row, rows;  // block rows drawn
};

// "x_m4_y10": the block's place, readable in the test's name.
std::string place_of(const ClipCase& c) {
  // GoogleTest allows only letters, digits and underscores in these names, so "m" stands for the
  // minus sign. Names must also be unique, so no two cases may share a place.
  std::ostringstream name;
  name << "x_" << (c.x < 0 ? "m" : "") << std::abs(c.x) << "_y" << (c.y < 0 ? "m" : "")
       << std::abs(c.y);
  return name.str();
}
// GoogleTest finds this by argument type and uses it to print a case in failure messages in place
// of its raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) {
  *os << place_of(c);
}

class ClipEdges : public ImageDraw, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipEdges, DrawsExactlyTheIntersection) {
  const ClipCase c = GetParam();
  const auto b = block(16, 16, coded);
  char_put_clip(c.x, c.y, b.data());
  // The count rules out stray pixels and the loop then checks the right ones, which works because
  // no coded() value equals kBack.
  EXPECT_EQ(changed(), c.cols * c.rows);
  for (int r = c.first_row; r < c.first_row + c.rows; ++r)
    for (int col = c.first_col; col < c.first_col + c.cols; ++col)
      EXPECT_EQ(at(c.x + col, c.y + r), coded(col, r));
}

// The cases leave part of the block at each side and at two corners, then put it just off each
// side (-16, 320 and 200 are the first places with nothing left), then far away.
INSTANTIATE_TEST_SUITE_P(
    , ClipEdges,
    ::testing::Values(ClipCase{-4, 10, 4, 12, 0, 16}, ClipCase{310, 10, 0, 10, 0, 16},
                      ClipCase{10, 199, 0, 16, 0, 1}, ClipCase{10, -15, 0, 16, 15, 1},
                      ClipCase{-16, 10, 0, 0, 0, 0}, ClipCase{320, 10, 0, 0, 0, 0},
                      ClipCase{10, -16, 0, 0, 0, 0}, ClipCase{10, 200, 0, 0, 0, 0},
                      ClipCase{-8, -8, 8, 8, 8, 8}, ClipCase{312, 192, 0, 8, 0, 8},
                      ClipCase{-32000, 10, 0, 0, 0, 0}, ClipCase{10, 32000, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return place_of(info.param); });

TEST_F(ImageDraw, ClipVariantsKeepToTheirSidesOfTheWindow) {
  const auto b = block(20, 20, coded);
  set_clip_window(100, 50, 200, 150);
  // cut_x and cut_y tell whether the function stops at the window's left and right sides, and at
  // its top and bottom.
  struct Case {
    const char* name;
    void (*draw)(std::int16_t, std::int16_t, const std::uint8_t*);
    bool cut_x, cut_y;
  } cases[] = {
      {"copy_put_clip_y", copy_put_clip_y, false, true},
      {"copy_put_clip_x", copy_put_clip_x, true, false},
      {"copy_put_clip", copy_put_clip, true, true},
      {"char_put_clip_y", char_put_clip_y, false, true},
      {"char_put_clip_x", char_put_clip_x, true, false},
      {"char_put_clip", char_put_clip, true, true},
  };
  for (const Case& c : cases) {
    std::fill(page, page + kPageBytes, kBack);
    c.draw(90, 40, b.data());  // the block covers columns 90-109, rows 40-59
    // This pixel is left of the window but within its rows, so only a cut in x removes it. The
    // next one is above the window but within its columns, and the third is inside it.
    EXPECT_EQ(at(95, 55), c.cut_x ? kBack : coded(5, 15)) << c.name;
    EXPECT_EQ(at(105, 45), c.cut_y ? kBack : coded(15, 5)) << c.name;
    EXPECT_EQ(at(105, 55), coded(15, 15)) << c.name;
  }
}

TEST_F(ImageDraw, ShadeClipDrawsTheSilhouetteInsideTheWindow) {
  const auto b = solid(16, 16, 4);
  _attr_shade_color = 33;
  // Columns 0-7 and rows 190-199 remain of the block.
  char_put_shade_clip(-8, 190, b.data());
  EXPECT_EQ(changed(), 8 * 10);
  EXPECT_EQ(at(0, 199), 33);
}

TEST_F(ImageDraw, ClipWindowBeyondThePageStillKeepsToThePage) {
  set_clip_window(-50, -50, 400, 300);
  const auto b = block(16, 16, coded);
  char_put_clip(-4, -4, b.data());
  copy_put_clip(312, 196, b.data());
  // The first block loses four columns and four rows at the top left corner; the second keeps
  // columns 312-319 and rows 196-199.
  EXPECT_EQ(changed(), 12 * 12 + 8 * 4);
}

// Unclipped drawings write nothing off the page, whatever the position; on the page they draw
// exactly as where the block lies.
TEST_F(ImageDraw, UnclippedDrawingsKeepToThePage) {
  const auto b = block(16, 16, coded);
  // The lambdas give functions with further parameters the common signature. Stencil colour 200 is
  // not on the freshly filled page, so that stencil holds nothing back, and the shade colour 0
  // from SetUp differs from kBack, so the same counts fit all cases.
  struct Case {
    const char* name;
    void (*draw)(std::int16_t, std::int16_t, const std::uint8_t*);
  } cases[] = {{"copy_put", copy_put},
               {"char_put", char_put},
               {"char_put_shade", char_put_shade},
               {"put_image", [](std::int16_t x, std::int16_t y,
                                const std::uint8_t* p) { put_image(x, y, p, 'c'); }},
               {"stencil_put", [](std::int16_t x, std::int16_t y,
                                  const std::uint8_t* p) { stencil_put(x, y, p, 200); }},
               {"char_put_cut", [](std::int16_t x, std::int16_t y, const std::uint8_t* p) {
                  char_put_cut(x, y, p, 0, 0, 16, 16);
                }}};
  for (const Case& c : cases) {
    std::fill(page, page + kPageBytes, kBack);
    before.assign(page, page + kPageBytes);
    c.draw(312, 195, b.data());
    EXPECT_EQ(changed(), 8 * 5) << c.name;
    EXPECT_EQ(at(0, 196), kBack) << c.name;  // no wrap into the next row
    c.draw(-5, -10, b.data());
    // `before` is not retaken, so the counts add up: 40 pixels from the first place, then columns
    // 5-15 and rows 10-15 of the block, 66 more.
    EXPECT_EQ(changed(), 8 * 5 + 11 * 6) << c.name;
    // The extremes of the 16-bit coordinates, where adding a block offset in 16 bits would
    // overflow.
    c.draw(-32768, 32767, b.data());
    EXPECT_EQ(changed(), 8 * 5 + 11 * 6) << c.name;
  }
}

TEST_F(ImageDraw, ZeroSizedBlocksDrawNothing) {
  // These blocks consist of the header alone, so reading even one pixel would run past the vector.
  const auto wide = solid(16, 0, 1);
  const auto tall = solid(0, 16, 1);
  for (const auto* b : {&wide, &tall}) {
    copy_put(10, 10, b->data());
    char_put_clip(10, 10, b->data());
    image_scale(10, 10, b->data(), 2, 2);
  }
  EXPECT_EQ(changed(), 0);
}

}  // namespace
