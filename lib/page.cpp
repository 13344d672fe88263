/*
 * Moves pictures between four linear pages and the VGA's planar memory. Page copies get their
 * addresses from entry(), which goes by the allocated flags to tell a page with its own block from
 * one that falls back on the screen, so flag and pointer have to change together. Rectangle copies
 * clip with on_page before any pointer arithmetic. Buffer copies switch the sequencer to planar
 * addressing for their loops and must put chain-4 back, since ordinary access to the screen as
 * page 0 depends on it.
 */
#include "lib/page.h"

#include <algorithm>
#include <cstring>

#include "lib/common.h"
#include "lib/page_rows.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/vga.h"

namespace tessera {

// Video memory keeps one address for the whole process, so the entries hold it from the start.
std::uint8_t* screen_page[4] = {pc::video_memory(), pc::video_memory(), pc::video_memory(),
                                pc::video_memory()};
std::uint8_t _page_number = 0;
std::uint8_t _last_page_number = 0;
PageHook _first = nullptr;
PageHook _second = nullptr;
StopHook _stop = nullptr;

namespace {

constexpr int kWidth = static_cast<int>(kPageWidth);
constexpr int kHeight = static_cast<int>(kPageHeight);
constexpr std::uint16_t kBufferBytes = 16000;

using pc::kAllPlanes, pc::kChain4, pc::kCrtcIndex, pc::kGraphicsData, pc::kGraphicsIndex,
    pc::kGraphicsMode, pc::kMapMask, pc::kMemoryMode, pc::kPlanar, pc::kReadMapSelect,
    pc::kSequencerIndex, pc::kStartAddressHigh, pc::kStartAddressLow, pc::kWriteModeBits;

// Which entries hold a page of their own; the others are pointed at the current video memory
// whenever they are used, so they follow the machine the library runs on.
bool allocated[4] = {};

// Page 0 is never marked allocated, so it resolves to video memory on each call. page must be 0 to
// 3, as nothing checks it here.
std::uint8_t* entry(unsigned page) {
  if (!allocated[page]) screen_page[page] = pc::video_memory();
  return screen_page[page];
}

// One 16-bit write serves both ports: the low byte goes to the index port, the high byte to the
// data port after it.
void set_index(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  pc::outport(port, static_cast<std::uint16_t>(index | value << 8));
}

// A rectangle cut to the page; empty when nothing of it lies there.
struct Rect {
  int x1, y1, x2, y2;
  bool empty() const { return x1 > x2 || y1 > y2; }
};

// A rectangle wholly outside comes back crossed: x 330 to 340 becomes 330 to 319, which empty()
// reports.
Rect on_page(int x1, int y1, int x2, int y2) {
  return {std::max(x1, 0), std::max(y1, 0), std::min(x2, kWidth - 1), std::min(y2, kHeight - 1)};
}

}  // namespace

std::uint8_t init_page(std::uint8_t n) {
  if (n < 1 || n > 3) return 1;
  // A second call keeps the pages it can and frees those beyond n.
  for (unsigned i = 1; i <= 3; ++i) {
    if (i <= n && !allocated[i]) {
      // If this fails, allocated[i] stays false and entry(i) below points the page at the screen.
      void* block = pc::far_alloc(kPageBytes);
      if (block != nullptr) {
        screen_page[i] = static_cast<std::uint8_t*>(block);
        allocated[i] = true;
      }
    } else if (i > n && allocated[i]) {
      pc::far_free(screen_page[i]);
      // Has to be cleared before entry(i), which would otherwise return the freed block.
      allocated[i] = false;
    }
    entry(i);
  }
  entry(0);
  _last_page_number = n;
  _page_number = 0;
  return 0;
}

std::uint8_t* page_pointer(std::uint8_t page) {
  return entry(page < 4 ? page : 0);
}

void close_page() {
  if (_last_page_number < 1) return;
  for (unsigned i = 1; i <= 3; ++i) {
    if (allocated[i]) pc::far_free(screen_page[i]);
    allocated[i] = false;
    entry(i);
  }
  _last_page_number = 0;
  _page_number = 0;
}

void copy_page(std::uint8_t src, std::uint8_t dst) {
  if (src > 3 || dst > 3) return;
  const std::uint8_t* from = entry(src);
  std::uint8_t* to = entry(dst);
  // Two pages without blocks share the screen's address, and memcpy must not be given overlapping
  // ranges.
  if (from != to) std::memcpy(to, from, kPageBytes);
}

void copy_page_char(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2) {
  if (src > 3 || dst > 3) return;
  const Rect r = on_page(x1, y1, x2, y2);
  if (r.empty()) return;
  const std::uint8_t null = _attr_null_color;
  const int offset = r.y1 * kWidth + r.x1;
  const int w = r.x2 - r.x1 + 1;
  const int h = r.y2 - r.y1 + 1;
  // Whole rows make one run.
  if (w == kWidth) {
    // The rows pass as a single row of w x h pixels, 64000 for a full page, so the strides do not
    // matter.
    rows::copy_unless(entry(dst) + offset, 0, entry(src) + offset, 0, w * h, 1, null);
  } else {
    rows::copy_unless(entry(dst) + offset, kWidth, entry(src) + offset, kWidth, w, h, null);
  }
}

void copy_page_cut(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2) {
  copy_page_move(src, dst, x1, y1, x2, y2, x1, y1);
}

void copy_page_move(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2, std::int16_t dx, std::int16_t dy) {
  if (src > 3 || dst > 3) return;
  if (x1 > x2 || y1 > y2) return;
  // Cut the source to the page, then the placed rectangle, moving the other with it.
  const Rect s = on_page(x1, y1, x2, y2);
  if (s.empty()) return;
  const int tx = dx + (s.x1 - x1);
  const int ty = dy + (s.y1 - y1);
  const Rect d = on_page(tx, ty, tx + (s.x2 - s.x1), ty + (s.y2 - s.y1));
  if (d.empty()) return;
  // What was cut from the placed rectangle is skipped in the source too. Columns 0 to 9 placed at
  // dx = -3 give tx = -3 and d.x1 = 0, so reading starts at column 3 and w is 7.
  const int sx = s.x1 + (d.x1 - tx);
  const int sy = s.y1 + (d.y1 - ty);
  const int w = d.x2 - d.x1 + 1;
  const std::uint8_t* from = entry(src) + sy * kWidth + sx;
  std::uint8_t* to = entry(dst) + d.y1 * kWidth + d.x1;
  for (int y = d.y1; y <= d.y2; ++y, from += kWidth, to += kWidth) std::memmove(to, from, w);
}

void copy_page_horiz(std::uint8_t src, std::uint8_t dst, std::int16_t y1, std::int16_t y2) {
  copy_page_move(src, dst, 0, y1, kWidth - 1, y2, 0, y1);
}

void activity_page(std::uint8_t page) {
  copy_page(page, 0);
  _page_number = 0;
}

void activity_page_step(std::uint8_t page, std::uint8_t step, std::uint16_t milliseconds) {
  const int stride = step + 1;
  // A step of 3 makes 4 passes, and pass 1 copies rows 1, 5, 9 and so on to 197. A page above 3
  // copies nothing but still takes the waits.
  for (int pass = 0; pass < stride; ++pass) {
    if (page <= 3) {
      for (int y = pass; y < kHeight; y += stride) copy_page_horiz(page, 0, y, y);
    }
    delay_program(milliseconds);
  }
  _page_number = 0;
}

// The register is read back first so that its other bits, 256-colour shifting among them, survive.
void write_mode(std::uint8_t mode) {
  pc::outportb(kGraphicsIndex, kGraphicsMode);
  const std::uint8_t value = pc::inportb(kGraphicsData);
  pc::outportb(kGraphicsData,
               static_cast<std::uint8_t>((value & ~kWriteModeBits) | (mode & kWriteModeBits)));
}

void set_start_addr(std::uint16_t address) {
  set_index(kCrtcIndex, kStartAddressHigh, static_cast<std::uint8_t>(address >> 8));
  set_index(kCrtcIndex, kStartAddressLow, static_cast<std::uint8_t>(address));
}

void copy_buffer_to_buffer(std::uint8_t src, std::uint8_t dst) {
  if (src > 3 || dst > 3) return;
  set_index(kSequencerIndex, kMemoryMode, kPlanar);
  write_mode(1);
  const std::uint16_t from = static_cast<std::uint16_t>(kBufferBytes * src);
  const std::uint16_t to = static_cast<std::uint16_t>(kBufferBytes * dst);
  for (std::uint16_t i = 0; i < kBufferBytes; ++i) {
    // The read fills the four latches, and in write mode 1 the write stores them whatever its
    // value, so each pair moves four pixels. The highest address is 48000 + 15999 = 63999, which
    // fits 16 bits.
    pc::vga_read(static_cast<std::uint16_t>(from + i));
    pc::vga_write(static_cast<std::uint16_t>(to + i), 0);
  }
  // Left in mode 1, later writes to the screen would store the latches instead of their own data.
  write_mode(0);
  set_index(kSequencerIndex, kMemoryMode, kChain4);
}

void copy_buffer_to_page(std::uint8_t buffer, std::uint8_t page) {
  if (buffer > 3 || page > 3) return;
  if (buffer == 0) return copy_page(0, page);
  if (page == 0) return copy_buffer_to_buffer(buffer, 0);
  std::uint8_t* to = entry(page);
  const std::uint16_t base = static_cast<std::uint16_t>(kBufferBytes * buffer);
  set_index(kSequencerIndex, kMemoryMode, kPlanar);
  // Reads come from one selected plane at a time, hence a pass per plane. Byte 80 of plane 2 lands
  // in to[322], pixel (2, 1).
  for (int q = 3; q >= 0; --q) {
    set_index(kGraphicsIndex, kReadMapSelect, static_cast<std::uint8_t>(q));
    for (std::uint16_t i = 0; i < kBufferBytes; ++i) {
      to[4 * i + q] = pc::vga_read(static_cast<std::uint16_t>(base + i));
    }
  }
  set_index(kSequencerIndex, kMemoryMode, kChain4);
}

void copy_page_to_buffer(std::uint8_t page, std::uint8_t buffer) {
  if (buffer > 3 || page > 3) return;
  if (buffer == 0) return copy_page(page, 0);
  if (page == 0) return copy_buffer_to_buffer(0, buffer);
  const std::uint8_t* from = entry(page);
  const std::uint16_t base = static_cast<std::uint16_t>(kBufferBytes * buffer);
  set_index(kSequencerIndex, kMemoryMode, kPlanar);
  for (int q = 3; q >= 0; --q) {
    set_index(kSequencerIndex, kMapMask, static_cast<std::uint8_t>(1u << q));
    for (std::uint16_t i = 0; i < kBufferBytes; ++i) {
      pc::vga_write(static_cast<std::uint16_t>(base + i), from[4 * i + q]);
    }
  }
  // Without this, chain-4 writes would still reach only plane 0, the last one done, and three
  // pixels in four would be lost.
  set_index(kSequencerIndex, kMapMask, kAllPlanes);
  set_index(kSequencerIndex, kMemoryMode, kChain4);
}

}  // namespace tessera
