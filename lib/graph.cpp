#include "lib/graph.h"

#include <cstring>
#include <utility>

#include "lib/page.h"

namespace tessera {
namespace {

constexpr int kWidth = int(kPageWidth);
constexpr int kHeight = int(kPageHeight);

std::uint8_t* current_page() {
  return page_pointer(_page_number);
}

bool on_page(int x, int y) {
  return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

// Columns first to last of row y, cut to the page; false when nothing of it is on the page.
bool clip_span(int& first, int& last, int y) {
  if (y < 0 || y >= kHeight) return false;
  if (first < 0) first = 0;
  if (last >= kWidth) last = kWidth - 1;
  return first <= last;
}

void fill_span(std::uint8_t* page, int first, int last, int y, std::uint8_t colour) {
  if (clip_span(first, last, y)) std::memset(page + y * kWidth + first, colour, last - first + 1);
}

void xor_span(std::uint8_t* page, int first, int last, int y) {
  if (!clip_span(first, last, y)) return;
  std::uint8_t* p = page + y * kWidth + first;
  for (int x = first; x <= last; ++x) *p++ ^= 0xFF;
}

void xor_pixel(std::uint8_t* page, int x, int y) {
  if (on_page(x, y)) page[y * kWidth + x] ^= 0xFF;
}

void set_pixel(std::uint8_t* page, int x, int y, std::uint8_t colour) {
  if (on_page(x, y)) page[y * kWidth + x] = colour;
}

struct Rect {
  int x1, y1, x2, y2;
};

// Corners in the wrong order name the same rectangle.
Rect ordered(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return {x1, y1, x2, y2};
}

// The rectangle cut to the page; false when none of it is on the page.
bool clip_rect(Rect& r) {
  if (r.x1 < 0) r.x1 = 0;
  if (r.y1 < 0) r.y1 = 0;
  if (r.x2 >= kWidth) r.x2 = kWidth - 1;
  if (r.y2 >= kHeight) r.y2 = kHeight - 1;
  return r.x1 <= r.x2 && r.y1 <= r.y2;
}

// Visits the outline: the top row, the two sides of every inner row, the bottom row. A one-row
// rectangle is its single row, visited once.
template <typename Row, typename Pixel>
void outline(const Rect& r, Row row, Pixel pixel) {
  row(r.x1, r.x2, r.y1);
  if (r.y2 == r.y1) return;
  for (int y = r.y1 + 1; y < r.y2; ++y) {
    pixel(r.x1, y);
    pixel(r.x2, y);
  }
  row(r.x1, r.x2, r.y2);
}

}  // namespace

void clear_screen(std::uint8_t colour) {
  std::memset(current_page(), colour, kPageBytes);
}

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  set_pixel(current_page(), x, y, colour);
}

std::uint8_t get_pixel(std::int16_t x, std::int16_t y) {
  return on_page(x, y) ? current_page()[y * kWidth + x] : 0;
}

void line_horiz(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour) {
  if (length > 0) fill_span(current_page(), x, x + length - 1, y, colour);
}

void line_vert(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour) {
  if (length <= 0 || x < 0 || x >= kWidth) return;
  const int first = y < 0 ? 0 : y;
  const int last = y + length - 1 < kHeight ? y + length - 1 : kHeight - 1;
  std::uint8_t* p = current_page() + first * kWidth + x;
  for (int row = first; row <= last; ++row, p += kWidth) *p = colour;
}

void line_cross(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour) {
  // Steps i of 0 to length - 1 whose pixel (x + i, y + i) lies on the page.
  int first = 0;
  if (-x > first) first = -x;
  if (-y > first) first = -y;
  int last = length - 1;
  if (kWidth - 1 - x < last) last = kWidth - 1 - x;
  if (kHeight - 1 - y < last) last = kHeight - 1 - y;
  if (first > last) return;
  std::uint8_t* p = current_page() + (y + first) * kWidth + (x + first);
  for (int i = first; i <= last; ++i, p += kWidth + 1) *p = colour;
}

void line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  // Drawn from its left end; a line that rises to the right steps up instead of down, so it is
  // the true line between the points, whichever is given first.
  int ax = x1, ay = y1, bx = x2, by = y2;
  if (ax > bx || (ax == bx && ay > by)) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int dx = bx - ax;
  const int dy = by >= ay ? by - ay : ay - by;
  const int step_y = by >= ay ? 1 : -1;
  if (dx == 0 && dy == 0) {
    put_pixel(x1, y1, colour);
    return;
  }
  if (dx == 0) {
    line_vert(ax, ay, dy + 1, colour);
    return;
  }
  if (dy == 0) {
    line_horiz(ax, ay, dx + 1, colour);
    return;
  }
  std::uint8_t* page = current_page();
  int x = ax, y = ay, e = 0;
  set_pixel(page, x, y, colour);
  if (dx > dy) {
    const int half = dx / 2;
    for (int i = 0; i < dx; ++i) {
      ++x;
      e += dy;
      if (e > half) {
        e -= dx;
        y += step_y;
      }
      set_pixel(page, x, y, colour);
    }
  } else {
    const int half = dy / 2;
    for (int i = 0; i < dy; ++i) {
      y += step_y;
      e += dx;
      if (e > half) {
        e -= dy;
        ++x;
      }
      set_pixel(page, x, y, colour);
    }
  }
}

void box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  std::uint8_t* page = current_page();
  outline(
      ordered(x1, y1, x2, y2),
      [&](int first, int last, int y) { fill_span(page, first, last, y, colour); },
      [&](int x, int y) { set_pixel(page, x, y, colour); });
}

void box_xor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  std::uint8_t* page = current_page();
  outline(
      ordered(x1, y1, x2, y2), [&](int first, int last, int y) { xor_span(page, first, last, y); },
      [&](int x, int y) { xor_pixel(page, x, y); });
}

void bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour) {
  Rect r = ordered(x1, y1, x2, y2);
  if (!clip_rect(r)) return;
  std::uint8_t* p = current_page() + r.y1 * kWidth + r.x1;
  for (int y = r.y1; y <= r.y2; ++y, p += kWidth) std::memset(p, colour, r.x2 - r.x1 + 1);
}

void bar_xor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  Rect r = ordered(x1, y1, x2, y2);
  if (!clip_rect(r)) return;
  std::uint8_t* page = current_page();
  for (int y = r.y1; y <= r.y2; ++y) xor_span(page, r.x1, r.x2, y);
}

void bar_shade(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t amount) {
  Rect r = ordered(x1, y1, x2, y2);
  if (!clip_rect(r)) return;
  const int width = r.x2 - r.x1 + 1;
  std::uint8_t* row = current_page() + r.y1 * kWidth + r.x1;
  for (int y = r.y1; y <= r.y2; ++y, row += kWidth) {
    for (int i = 0; i < width; ++i) row[i] = static_cast<std::uint8_t>(row[i] + amount);
  }
}

}  // namespace tessera
