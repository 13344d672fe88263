// Pages: allocation counts, release, whole-page and rectangle copies kept to the page, and the
// timed reveal of a page onto the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/virtual/virtual_host.h"
#include "lib/common.h"
#include "lib/page.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;

// The page table, the current page number and the transparent colour are globals of the library,
// so they outlive a test. SetUp puts the last two at known values, and TearDown closes the pages
// so that the next test starts with none allocated. A test may close its pages itself, as a second
// close_page does nothing.
class Pages : public MachineTest {
 protected:
  void SetUp() override {
    _page_number = 0;
    _attr_null_color = 255;
  }
  void TearDown() override { close_page(); }

  std::uint8_t* vram() { return pc::video_memory(); }
  static void fill(std::uint8_t* page, std::uint8_t colour) {
    std::fill(page, page + kPageBytes, colour);
  }
  // Never 0 (the fill of the destinations) nor 255 (the transparent colour).
  static std::uint8_t value(unsigned i, int seed) {
    // The remainder is 0 to 250, so the result is 1 to 251; pixel 1 with seed 5 gives 1 + 18 = 19.
    // Along a row the values repeat only after 251 pixels, and the pixel one row down differs too,
    // so a copy that lands a little off is noticed.
    return static_cast<std::uint8_t>(1 + (i * 13 + seed) % 251);
  }
  static void pattern(std::uint8_t* page, int seed) {
    for (unsigned i = 0; i < kPageBytes; ++i) page[i] = value(i, seed);
  }
  static std::vector<std::uint8_t> copy(const std::uint8_t* page) {
    return {page, page + kPageBytes};
  }
  // Pixels of the page that differ from the copy.
  static int changed(const std::uint8_t* page, const std::vector<std::uint8_t>& was) {
    // Against a page filled with 0 this counts the pixels that a copy of a pattern wrote, because
    // a pattern holds no 0.
    int n = 0;
    for (unsigned i = 0; i < kPageBytes; ++i) n += page[i] != was[i];
    return n;
  }
};

// Before any page call, as on the PC: every entry is the screen, drawing on it draws on it.
TEST(PageTable, EveryEntryIsTheScreenFromTheStart) {
  // Read before the host and the machine below exist, which is why this is a plain TEST without
  // the fixture: the table has to be right from program start, and the addresses have to stay
  // right once a machine is there.
  const std::uint8_t* before_any_machine[4] = {screen_page[0], screen_page[1], screen_page[2],
                                               screen_page[3]};
  pc::VirtualHost host;
  pc::Machine machine(host);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(before_any_machine[p], pc::video_memory()) << p;
    EXPECT_EQ(screen_page[p], pc::video_memory()) << p;
  }
  pc::bios_set_video_mode(0x13);
  // Offset 321 is x 1, y 1: one row of 320 and one pixel.
  screen_page[0][321] = 7;
  EXPECT_EQ(machine.video_memory()[321], 7);
}

TEST_F(Pages, InitPageRefusesCountsOutsideOneToThree) {
  for (int n : {0, 4, 255}) {
    // A successful init_page sets the page number to 0, so a 2 that survives shows that the
    // refused call changed nothing.
    _page_number = 2;
    EXPECT_EQ(init_page(static_cast<std::uint8_t>(n)), 1) << n;
    EXPECT_EQ(machine().heap_used(), 0u) << n;
    EXPECT_EQ(_page_number, 2) << n;
    EXPECT_EQ(_last_page_number, 0) << n;
  }
}

TEST_F(Pages, InitPageAllocatesPagesOneToN) {
  for (int n = 1; n <= 3; ++n) {
    _page_number = 2;
    ASSERT_EQ(init_page(static_cast<std::uint8_t>(n)), 0);
    EXPECT_EQ(_page_number, 0);
    EXPECT_EQ(_last_page_number, n);
    // Page 0 is the screen and takes nothing from the heap, so n pages cost exactly n times
    // kPageBytes.
    EXPECT_EQ(machine().heap_used(), n * std::size_t{kPageBytes});
    EXPECT_EQ(page_pointer(0), vram());
    for (int p = 1; p <= 3; ++p) {
      if (p <= n) {
        EXPECT_NE(page_pointer(static_cast<std::uint8_t>(p)), vram()) << n << " " << p;
      } else {
        EXPECT_EQ(page_pointer(static_cast<std::uint8_t>(p)), vram()) << n << " " << p;
      }
    }
    // Without this the next count would start with pages still held, as init_page keeps those it
    // already has.
    close_page();
  }
}

TEST_F(Pages, APageNotAllocatedIsTheScreen) {
  init_page(2);
  pattern(page_pointer(1), 3);
  // Only pages 1 and 2 exist, so the entry for page 3 still points at the screen and the copy
  // shows there.
  copy_page(1, 3);
  EXPECT_EQ(copy(vram()), copy(page_pointer(1)));
  EXPECT_EQ(screen_page[3], vram());
}

TEST_F(Pages, ClosePageTwiceFreesOnce) {
  init_page(3);
  _page_number = 1;
  close_page();
  EXPECT_EQ(machine().heap_used(), 0u);
  EXPECT_EQ(_page_number, 0);
  EXPECT_EQ(_last_page_number, 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(screen_page[p], vram());
  // Drawing on page 1 now draws on the screen.
  fill(page_pointer(1), 9);
  EXPECT_EQ(vram()[123], 9);
  // All entries point at the screen by now, and that must not be freed as if it were a page. The
  // full allocation afterwards shows that the table is still usable.
  close_page();
  EXPECT_EQ(machine().heap_used(), 0u);
  EXPECT_EQ(init_page(3), 0);
  EXPECT_EQ(machine().heap_used(), 3 * std::size_t{kPageBytes});
}

TEST_F(Pages, APageThatCannotBeHadStaysTheScreen) {
  // Only one allocation fails, the one for page 1. init_page still returns 0, so a caller learns
  // of the missing page only by comparing its pointer with the screen's.
  machine().fail_next_alloc();
  EXPECT_EQ(init_page(3), 0);
  EXPECT_EQ(page_pointer(1), vram());
  EXPECT_NE(page_pointer(2), vram());
  EXPECT_NE(page_pointer(3), vram());
  close_page();
  EXPECT_EQ(machine().heap_used(), 0u);
}

TEST_F(Pages, InitPageAgainKeepsItsPagesAndFreesTheRest) {
  init_page(3);
  std::uint8_t* one = page_pointer(1);
  pattern(one, 1);
  // Page 1 keeps both its address and its pixels, so a pointer taken earlier stays good; pages 2
  // and 3 go back to the heap.
  init_page(1);
  EXPECT_EQ(page_pointer(1), one);
  EXPECT_EQ(one[1000], value(1000, 1));
  EXPECT_EQ(machine().heap_used(), std::size_t{kPageBytes});
  EXPECT_EQ(page_pointer(2), vram());
}

TEST_F(Pages, PageNumbersBeyondThreeCopyNothing) {
  init_page(3);
  pattern(page_pointer(1), 1);
  fill(page_pointer(2), 0);
  fill(vram(), 0);
  // A number above 3 is not treated like an unallocated page, which would stand for the screen.
  // The screen is checked as well, since a copy that fell back to it would leave its mark there.
  // page_pointer, in contrast, does answer with the screen.
  copy_page(4, 2);
  copy_page(1, 4);
  copy_page_cut(1, 200, 0, 0, 319, 199);
  copy_page_char(9, 2, 0, 0, 319, 199);
  copy_page_move(1, 4, 0, 0, 10, 10, 0, 0);
  EXPECT_EQ(changed(page_pointer(2), std::vector<std::uint8_t>(kPageBytes, 0)), 0);
  EXPECT_EQ(changed(vram(), std::vector<std::uint8_t>(kPageBytes, 0)), 0);
  EXPECT_EQ(page_pointer(7), vram());
}

TEST_F(Pages, CopyPage) {
  init_page(2);
  pattern(page_pointer(1), 5);
  const auto one = copy(page_pointer(1));
  copy_page(1, 1);
  EXPECT_EQ(copy(page_pointer(1)), one);
  copy_page(1, 2);
  EXPECT_EQ(copy(page_pointer(2)), one);
  activity_page(2);
  EXPECT_EQ(copy(vram()), one);
}

TEST_F(Pages, CopyPageCharSkipsTheTransparentColour) {
  init_page(2);
  std::uint8_t* src = page_pointer(1);
  std::uint8_t* dst = page_pointer(2);
  fill(src, 255);
  fill(dst, 4);
  copy_page_char(1, 2, 0, 0, 319, 199);
  EXPECT_EQ(changed(dst, std::vector<std::uint8_t>(kPageBytes, 4)), 0);

  // Half transparent, colour 0 among the copied pixels, a rectangle of odd width.
  for (unsigned i = 0; i < kPageBytes; ++i) src[i] = i % 2 ? 255 : static_cast<std::uint8_t>(i % 7);
  // Corners are inclusive, so the width is 41 - 3 + 1 = 39. Odd columns are transparent, which
  // puts a skipped pixel at both edges of each row.
  copy_page_char(1, 2, 3, 5, 41, 9);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const unsigned i = y * 320 + x;
      const bool inside = x >= 3 && x <= 41 && y >= 5 && y <= 9;
      ASSERT_EQ(dst[i], inside && src[i] != 255 ? src[i] : 4) << x << "," << y;
    }
  }

  // The transparent colour is the attribute at the time of the call.
  fill(src, 255);
  // With 0 as the transparent colour, 255 is a colour like any other and is copied.
  _attr_null_color = 0;
  copy_page_char(1, 2, 0, 0, 0, 0);
  EXPECT_EQ(dst[0], 255);
}

TEST_F(Pages, CopyPageMoveOfTheRowsToTheBottom) {
  init_page(2);
  pattern(page_pointer(1), 7);
  fill(page_pointer(2), 0);
  copy_page_move(1, 2, 1, 1, 319, 10, 1, 190);
  const std::uint8_t* src = page_pointer(1);
  const std::uint8_t* dst = page_pointer(2);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool written = x >= 1 && y >= 190;
      // Source rows 1 to 10 land on 190 to 199, so row y comes from y - 189. Column 0 lies outside
      // the rectangle and stays 0.
      const std::uint8_t expected = written ? src[(y - 189) * 320 + x] : 0;
      ASSERT_EQ(dst[y * 320 + x], expected) << x << "," << y;
    }
  }
}

// Rectangles that reach off the page copy exactly the part on it, in source and destination.
TEST_F(Pages, RectangleCopiesKeepToThePage) {
  init_page(2);
  pattern(page_pointer(1), 11);
  const std::uint8_t* src = page_pointer(1);
  std::uint8_t* dst = page_pointer(2);
  struct Case {
    // dx, dy is where the corner x1, y1 goes, even if that corner is off the page. In the third
    // case -10, -10 goes to 100, 100, so the first real pixel, 0, 0, lands on 110, 110 and 10 by
    // 10 pixels are written.
    int x1, y1, x2, y2, dx, dy;
    int count;  // pixels written
  } cases[] = {
      {0, 0, 49, 49, 300, 180, 20 * 20},    // placed beyond the bottom right
      {0, 0, 49, 49, -30, -40, 20 * 10},    // placed beyond the top left
      {-10, -10, 9, 9, 100, 100, 10 * 10},  // source beyond the top left
      {310, 190, 400, 300, 0, 0, 10 * 10},  // source beyond the bottom right
      {0, 0, 319, 199, 0, 0, 64000},
      {-32768, -32768, 32767, 32767, 0, 0, 0},  // its page part lands off the page
      {-32768, -32768, 32767, 32767, -32768, -32768, 64000},
      {10, 10, 5, 20, 0, 0, 0},  // reversed corners
      {0, 0, 10, 10, 320, 0, 0},
      {0, 0, 10, 10, 0, -11, 0},
  };
  for (const Case& c : cases) {
    fill(dst, 0);
    copy_page_move(1, 2, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy);
    int written = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Goes back from a destination pixel to its source: in the third case x = 110 gives 110 -
        // 100 - 10 = 0.
        const int sx = x - c.dx + c.x1;
        const int sy = y - c.dy + c.y1;
        const bool inside = sx >= std::max(c.x1, 0) && sx <= std::min(c.x2, 319) &&
                            sy >= std::max(c.y1, 0) && sy <= std::min(c.y2, 199);
        const std::uint8_t expected = inside ? src[sy * 320 + sx] : 0;
        if (dst[y * 320 + x] != expected) {
          ADD_FAILURE() << "case " << c.x1 << "," << c.y1 << " at " << x << "," << y;
          // Stops at the first wrong pixel, as one bad copy could otherwise report thousands.
          return;
        }
        // Counts what the formula expects, not what the page holds, so that the count written by
        // hand in each case checks the formula itself.
        written += inside;
      }
    }
    EXPECT_EQ(written, c.count) << c.x1 << "," << c.y1 << " -> " << c.dx << "," << c.dy;
  }
}

TEST_F(Pages, CutAndRowCopiesKeepToThePage) {
  init_page(2);
  pattern(page_pointer(1), 2);
  std::uint8_t* dst = page_pointer(2);
  fill(dst, 0);
  // Only columns 315 to 319 and rows 195 to 199 are on the page.
  copy_page_cut(1, 2, 315, 195, 330, 210);
  EXPECT_EQ(changed(dst, std::vector<std::uint8_t>(kPageBytes, 0)), 5 * 5);
  fill(dst, 0);
  copy_page_char(1, 2, -5, -5, 2, 2);
  EXPECT_EQ(dst[2 * 320 + 2], page_pointer(1)[2 * 320 + 2]);
  fill(dst, 0);
  // Rows 198 and 199 remain of this range, and row 0 alone of the one from -3 to 0.
  copy_page_horiz(1, 2, 198, 250);
  EXPECT_EQ(changed(dst, std::vector<std::uint8_t>(kPageBytes, 0)), 2 * 320);
  fill(dst, 0);
  copy_page_horiz(1, 2, -3, 0);
  EXPECT_EQ(changed(dst, std::vector<std::uint8_t>(kPageBytes, 0)), 320);
}

TEST_F(Pages, ActivityPageStepRevealsInPassesWithAWaitAfterEach) {
  init_page(1);
  pattern(page_pointer(1), 9);
  fill(vram(), 0);
  _page_number = 1;
  // Mid-way through the second pass's wait: rows 0 and 1 mod 4 are on the screen, the others not.
  const pc::MachineTime start = machine().now();
  std::vector<std::uint8_t> seen;
  // Runs while activity_page_step is waiting, as the machine's clock passes 150 ms, and keeps the
  // screen as it was then.
  machine().schedule(start + pc::MachineTime::from_ms(150), [&] { seen = copy(vram()); });
  activity_page_step(1, 3, 100);
  const pc::MachineTime took = machine().now() - start;
  // Step 3 makes four passes, and the last is followed by a wait too: 4 times 100 ms.
  EXPECT_GE(took, pc::MachineTime::from_ms(400));
  EXPECT_LE(took, pc::MachineTime::from_ms(405));
  EXPECT_EQ(copy(vram()), copy(page_pointer(1)));
  EXPECT_EQ(_page_number, 0);
  ASSERT_EQ(seen.size(), kPageBytes);
  for (int y = 0; y < 200; ++y) {
    const bool shown = y % 4 < 2;
    EXPECT_EQ(seen[y * 320 + 5], shown ? page_pointer(1)[y * 320 + 5] : 0) << y;
  }
}

TEST_F(Pages, ActivityPageStepCounts) {
  init_page(1);
  struct Case {
    // A step makes step + 1 waits, even for 255, where there are more passes than the 200 rows.
    // With 0 ms no time is expected.
    int step, ms, waits;
  } cases[] = {{0, 30, 1}, {1, 30, 2}, {199, 2, 200}, {255, 1, 256}, {3, 0, 0}};
  for (const Case& c : cases) {
    pattern(page_pointer(1), c.step);
    fill(vram(), 0);
    const pc::MachineTime start = machine().now();
    activity_page_step(1, static_cast<std::uint8_t>(c.step), static_cast<std::uint16_t>(c.ms));
    const pc::MachineTime took = machine().now() - start;
    const auto want = pc::MachineTime::from_ms(static_cast<std::uint64_t>(c.waits) * c.ms);
    EXPECT_GE(took, want) << c.step;
    // Allows each wait one millisecond more, and one for the whole call: step 199 with 2 ms may
    // take 400 to 601 ms.
    EXPECT_LE(took, want + pc::MachineTime::from_ms(c.waits + 1)) << c.step;
    EXPECT_EQ(copy(vram()), copy(page_pointer(1))) << c.step;
  }
}

}  // namespace
