/*
 * Paints a raised window into the current page and can keep the pixels beneath it so that they
 * come back when it closes. The size is checked before anything else, so a refused window leaves
 * the page and the caller's variables untouched. The saved block belongs to the caller from a
 * successful open_window or center_window until close_window takes it back and frees it.
 */
#include "lib/graph.h"
#include "lib/image.h"
#include "lib/page.h"
#include "platform/memory.h"

namespace tessera {
namespace {

constexpr std::uint8_t kLight = 15;
constexpr std::uint8_t kDark = 24;
constexpr std::uint8_t kFace = 7;
// At 13 the shortest groove line, h - 12, is still one pixel long.
constexpr int kMinSize = 13;
constexpr int kMaxWidth = 319;
constexpr int kMaxHeight = 199;

// Reversed corners are refused, not swapped: x2 below x1 gives a width of 0 or less.
std::uint8_t size_status(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w < kMinSize || w > kMaxWidth) return kWindowBadWidth;
  if (h < kMinSize || h > kMaxHeight) return kWindowBadHeight;
  return kWindowDone;
}

// Rounded down, also for negative numbers.
int half_down(int n) {
  // For n = -3 this is -(4 / 2) = -2, where plain division would give -1.
  return n >= 0 ? n / 2 : -((1 - n) / 2);
}

std::int16_t s16(int v) {
  return static_cast<std::int16_t>(v);
}

void draw_frame(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  line_horiz(s16(x1), s16(y1), s16(w), kLight);
  line_horiz(s16(x1 + 1), s16(y1 + 1), s16(w - 2), kLight);
  line_vert(s16(x1), s16(y1 + 1), s16(h - 1), kLight);
  line_vert(s16(x1 + 1), s16(y1 + 2), s16(h - 2), kLight);
  // Repaints the light pixel at (x1 + 1, y2), so it must follow the light verticals.
  line_horiz(s16(x1 + 1), s16(y2), s16(w - 1), kDark);
  line_horiz(s16(x1 + 2), s16(y2 - 1), s16(w - 2), kDark);
  line_vert(s16(x2), s16(y1 + 1), s16(h - 2), kDark);
  line_vert(s16(x2 - 1), s16(y1 + 2), s16(h - 4), kDark);
  bar(s16(x1 + 2), s16(y1 + 2), s16(x2 - 2), s16(y2 - 2), kFace);
  // The groove, sunk five pixels in.
  line_horiz(s16(x1 + 5), s16(y1 + 5), s16(w - 10), kDark);
  line_vert(s16(x1 + 5), s16(y1 + 6), s16(h - 11), kDark);
  line_horiz(s16(x1 + 6), s16(y2 - 5), s16(w - 11), kLight);
  line_vert(s16(x2 - 5), s16(y1 + 6), s16(h - 12), kLight);
}

}  // namespace

std::uint8_t draw_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const std::uint8_t status = size_status(x1, y1, x2, y2);
  if (status == kWindowDone) draw_frame(x1, y1, x2, y2);
  return status;
}

std::uint8_t open_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                         std::uint8_t** block) {
  const std::uint8_t status = size_status(x1, y1, x2, y2);
  if (status != kWindowDone) return status;
  std::uint8_t* saved = nullptr;
  // The pixels must be saved before the frame covers them.
  get_image(x1, y1, x2, y2, &saved);
  if (saved == nullptr) return kWindowNoMemory;
  *block = saved;
  draw_frame(x1, y1, x2, y2);
  return kWindowDone;
}

void close_window(std::int16_t x, std::int16_t y, std::uint8_t* block) {
  if (block == nullptr) return;
  // Restores first, because the next call releases the block; the caller must not use it again.
  copy_put(x, y, block);
  pc::far_free(block);
}

std::uint8_t center_window(std::int16_t* x, std::int16_t* y, std::uint8_t** block, std::int16_t w,
                           std::int16_t h) {
  constexpr int kWidth = int(kPageWidth), kHeight = int(kPageHeight);
  // Both sums have the parity of w, so the width is w + 1: w = 101 gives columns 109 to 210.
  const int x1 = half_down(kWidth - w), y1 = half_down(kHeight - h);
  const int x2 = half_down(kWidth + w), y2 = half_down(kHeight + h);
  const std::uint8_t status = open_window(s16(x1), s16(y1), s16(x2), s16(y2), block);
  if (status == kWindowDone) {
    *x = s16(x1);
    *y = s16(y1);
  }
  return status;
}

}  // namespace tessera
