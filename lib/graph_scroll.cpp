// Scrolling and circular shifts of rectangles of the current page, and of the whole page.
#include <cstring>
#include <utility>

#include "lib/common.h"
#include "lib/graph.h"
#include "lib/image.h"
#include "lib/page.h"
#include "platform/memory.h"

namespace tessera {
namespace {

// Moves pixels within the page that _page_number selects. The rectangle functions put the corners
// in order and cut them to the page, then hand the result to one dispatcher that picks a mover by
// direction letter. Clearing then fills the strip the move left behind, while rotation saves the
// departing strip before the move and puts it back on the opposite side afterwards. Whole-page
// scrolls skip the rectangle path and shift one contiguous block.
constexpr int kWidth = static_cast<int>(kPageWidth);
constexpr int kHeight = static_cast<int>(kPageHeight);

// Both corners are included, so a single pixel has width and height 1.
struct Rect {
  int x1, y1, x2, y2;
  int w() const { return x2 - x1 + 1; }
  int h() const { return y2 - y1 + 1; }
};

int clamp(int v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// The rectangle with its corners in order, cut to the page; false when nothing of it is left.
bool on_page(int x1, int y1, int x2, int y2, Rect& r) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Tested before clamping, which would otherwise squash a rectangle at columns 330 to 340 onto
  // column 319. On false, r is left unassigned.
  if (x2 < 0 || y2 < 0 || x1 >= kWidth || y1 >= kHeight) return false;
  r = {clamp(x1, 0, kWidth - 1), clamp(y1, 0, kHeight - 1), clamp(x2, 0, kWidth - 1),
       clamp(y2, 0, kHeight - 1)};
  return true;
}

std::uint8_t* at(int x, int y) {
  return page_pointer(_page_number) + y * kWidth + x;
}

// Rows and columns are moved in the order that keeps the overlapping source intact.
void move_up(const Rect& r, int n) {
  // With rows 10 to 14 and n = 2, row 10 takes 12, 11 takes 13 and 12 takes 14, while 13 and 14
  // stay. n must be at least 1, since memcpy may not copy a row onto itself.
  for (int y = r.y1; y + n <= r.y2; ++y) std::memcpy(at(r.x1, y), at(r.x1, y + n), r.w());
}

void move_down(const Rect& r, int n) {
  for (int y = r.y2; y - n >= r.y1; --y) std::memcpy(at(r.x1, y), at(r.x1, y - n), r.w());
}

void move_left(const Rect& r, int n) {
  // Past this point the byte count is positive; a negative one would turn into a huge size.
  if (n >= r.w()) return;
  // Source and target share a row and may overlap, hence memmove.
  for (int y = r.y1; y <= r.y2; ++y) std::memmove(at(r.x1, y), at(r.x1 + n, y), r.w() - n);
}

void move_right(const Rect& r, int n) {
  if (n >= r.w()) return;
  for (int y = r.y2; y >= r.y1; --y) std::memmove(at(r.x1 + n, y), at(r.x1, y), r.w() - n);
}

// False means an unknown direction and no pixel touched, which lets scroll_clear skip its fill.
bool move(const Rect& r, std::uint8_t direction, int n) {
  switch (direction) {
    case 'u':
      move_up(r, n);
      return true;
    case 'd':
      move_down(r, n);
      return true;
    case 'l':
      move_left(r, n);
      return true;
    case 'r':
      move_right(r, n);
      return true;
    default:
      return false;
  }
}

// The strip that a move by n (at most the rectangle's size) uncovers, or, for a rotation, the
// strip that leaves and takes its place.
Rect uncovered(const Rect& r, std::uint8_t direction, int n) {
  switch (direction) {
    case 'u':
      return {r.x1, r.y2 - n + 1, r.x2, r.y2};
    case 'd':
      return {r.x1, r.y1, r.x2, r.y1 + n - 1};
    case 'l':
      return {r.x2 - n + 1, r.y1, r.x2, r.y2};
    default:
      return {r.x1, r.y1, r.x1 + n - 1, r.y2};
  }
}

// The opposite edge from uncovered, with the same size: for 'l', columns 10 to 19 and n = 3,
// columns 10 to 12 leave and 17 to 19 are uncovered.
Rect leaving(const Rect& r, std::uint8_t direction, int n) {
  switch (direction) {
    case 'u':
      return {r.x1, r.y1, r.x2, r.y1 + n - 1};
    case 'd':
      return {r.x1, r.y2 - n + 1, r.x2, r.y2};
    case 'l':
      return {r.x1, r.y1, r.x1 + n - 1, r.y2};
    default:
      return {r.x2 - n + 1, r.y1, r.x2, r.y2};
  }
}

int extent(const Rect& r, std::uint8_t direction) {
  return direction == 'u' || direction == 'd' ? r.h() : r.w();
}

std::int16_t s16(int v) {
  return static_cast<std::int16_t>(v);
}

void scroll_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::uint8_t direction, std::int16_t n) {
  Rect r;
  if (n <= 0 || !on_page(x1, y1, x2, y2, r)) return;
  move(r, direction, n);
}

void move_screen(std::int16_t n, bool up) {
  if (n <= 0 || n >= kHeight) return;
  std::uint8_t* page = page_pointer(_page_number);
  // Full-width rows are contiguous, so one memmove does it: n = 50 moves 150 * 320 = 48000 bytes.
  const std::size_t bytes = static_cast<std::size_t>(kHeight - n) * kWidth;
  if (up) {
    std::memmove(page, page + n * kWidth, bytes);
  } else {
    std::memmove(page + n * kWidth, page, bytes);
  }
}

}  // namespace

void scroll_up(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t n) {
  scroll_rect(x1, y1, x2, y2, 'u', n);
}

void scroll_down(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t n) {
  scroll_rect(x1, y1, x2, y2, 'd', n);
}

void scroll_left(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t n) {
  scroll_rect(x1, y1, x2, y2, 'l', n);
}

void scroll_right(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t n) {
  scroll_rect(x1, y1, x2, y2, 'r', n);
}

void scroll(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
            std::uint8_t direction, std::int16_t n) {
  scroll_rect(x1, y1, x2, y2, direction, n);
}

void scroll_clear(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::uint8_t direction, std::int16_t n) {
  Rect r;
  if (n <= 0 || !on_page(x1, y1, x2, y2, r)) return;
  if (!move(r, direction, n)) return;
  // Without the cap, rows 10 to 14 scrolled up by 8 would give a strip starting at row 7, outside
  // the rectangle.
  const Rect strip = uncovered(r, direction, n < extent(r, direction) ? n : extent(r, direction));
  bar(s16(strip.x1), s16(strip.y1), s16(strip.x2), s16(strip.y2), _attr_back_color);
}

void rotate(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
            std::uint8_t direction, std::int16_t n) {
  Rect r;
  if (n <= 0 || !on_page(x1, y1, x2, y2, r)) return;
  // Checked up front because extent, leaving and uncovered treat any other letter as horizontal.
  if (direction != 'u' && direction != 'd' && direction != 'l' && direction != 'r') return;
  // The height or width is at least 1 after on_page, so the modulo is defined; 12 rows on a height
  // of 5 turn by 2.
  const int turn = n % extent(r, direction);
  if (turn == 0) return;
  const Rect out = leaving(r, direction, turn);
  std::uint8_t* saved = nullptr;
  // Must precede the move, which overwrites these pixels.
  get_image(s16(out.x1), s16(out.y1), s16(out.x2), s16(out.y2), &saved);
  if (saved == nullptr) return;
  move(r, direction, turn);
  const Rect in = uncovered(r, direction, turn);
  copy_put(s16(in.x1), s16(in.y1), saved);
  pc::far_free(saved);
}

void scroll_up_screen(std::int16_t n) {
  move_screen(n, true);
}

void scroll_down_screen(std::int16_t n) {
  move_screen(n, false);
}

}  // namespace tessera
