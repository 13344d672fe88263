#include "lib/image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "lib/common.h"
#include "lib/page.h"
#include "lib/page_rows.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace tessera {

namespace {

constexpr int kWidth = static_cast<int>(kPageWidth);
constexpr int kHeight = static_cast<int>(kPageHeight);
constexpr std::size_t kBlockHeader = 4;
constexpr long kMaxBlock = 65535;

// The part of a block's rows or columns that is visible: where it starts, how many there are
// (0 = none) and how many the block skips before the first.
struct Span {
  int start;
  int count;
  int skip;
};

Span visible(int at, int length, int lo, int hi) {
  const int first = std::max(at, lo);
  const int last = std::min(at + length - 1, hi);
  if (first > last) return {first, 0, 0};
  return {first, last - first + 1, first - at};
}

Span _clipping_y(int y, int h, int lo, int hi) {
  return visible(y, h, lo, hi);
}
Span _clipping_x(int x, int w, int lo, int hi) {
  return visible(x, w, lo, hi);
}

// Bounds a drawing keeps to, inclusive. Every drawing stays on the page; the clipped ones also
// inside the clip window.
struct Area {
  int min_x, max_x, min_y, max_y;
};

constexpr Area kPage{0, kWidth - 1, 0, kHeight - 1};

Area window_x() {
  return {std::max<int>(_min_x, 0), std::min<int>(_max_x, kWidth - 1), 0, kHeight - 1};
}
Area window_y() {
  return {0, kWidth - 1, std::max<int>(_min_y, 0), std::min<int>(_max_y, kHeight - 1)};
}
Area window() {
  const Area x = window_x();
  const Area y = window_y();
  return {x.min_x, x.max_x, y.min_y, y.max_y};
}

// A rectangle of a block's pixels: w by h, rows stride bytes apart.
struct View {
  const std::uint8_t* pixels;
  int w, h, stride;
};

View whole(const std::uint8_t* block) {
  const int w = image_width(block);
  return {block + kBlockHeader, w, image_height(block), w};
}

// The visible part of the view placed at (x, y): where its first pixel is in the page and in the
// view, and its size. Empty when w or h is 0.
struct Placed {
  std::uint8_t* dst;
  const std::uint8_t* src;
  int w, h;
};

Placed place(int x, int y, View v, Area a) {
  const Span r = _clipping_y(y, v.h, a.min_y, a.max_y);
  const Span c = _clipping_x(x, v.w, a.min_x, a.max_x);
  if (r.count == 0 || c.count == 0) return {nullptr, nullptr, 0, 0};
  const std::uint8_t* src =
      v.pixels + static_cast<std::size_t>(r.skip) * static_cast<std::size_t>(v.stride) + c.skip;
  std::uint8_t* dst = page_pointer(_page_number) + r.start * kWidth + c.start;
  return {dst, src, c.count, r.count};
}

template <class Row>
void draw(int x, int y, View v, Area a, Row row) {
  const Placed p = place(x, y, v, a);
  const std::uint8_t* src = p.src;
  std::uint8_t* dst = p.dst;
  for (int i = 0; i < p.h; ++i, src += v.stride, dst += kWidth) row(dst, src, p.w);
}

void opaque(int x, int y, View v, Area a) {
  draw(x, y, v, a,
       [](std::uint8_t* dst, const std::uint8_t* src, int n) { std::memcpy(dst, src, n); });
}

void transparent(int x, int y, View v, Area a) {
  const Placed p = place(x, y, v, a);
  if (p.h > 0) rows::copy_unless(p.dst, kWidth, p.src, v.stride, p.w, p.h, _attr_null_color);
}

void silhouette(int x, int y, View v, Area a) {
  const Placed p = place(x, y, v, a);
  if (p.h > 0) {
    rows::fill_unless(p.dst, kWidth, p.src, v.stride, p.w, p.h, _attr_null_color,
                      _attr_shade_color);
  }
}

std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

bool fits_block(long w, long h) {
  return w * h + static_cast<long>(kBlockHeader) <= kMaxBlock;
}

// A new block of w x h pixels with its size written and its pixels 0, or null.
std::uint8_t* new_block(long w, long h) {
  const std::size_t bytes = static_cast<std::size_t>(w * h) + kBlockHeader;
  auto* block = static_cast<std::uint8_t*>(pc::far_alloc(bytes));
  if (block == nullptr) return nullptr;
  std::memset(block, 0, bytes);
  block[0] = static_cast<std::uint8_t>(w);
  block[1] = static_cast<std::uint8_t>(w >> 8);
  block[2] = static_cast<std::uint8_t>(h);
  block[3] = static_cast<std::uint8_t>(h >> 8);
  return block;
}

// Reads as much of the block's pixels as the file holds; the rest stay 0.
void read_pixels(int handle, std::uint8_t* block) {
  const std::size_t size = std::size_t{image_width(block)} * image_height(block);
  if (size > 0) pc::raw_read(handle, block + kBlockHeader, size);
}

// Reads the header into a zeroed buffer; the number of bytes the file held, or -1 when it does
// not begin with the identification.
long read_header(int handle, std::uint8_t* header, std::size_t size, const char* id) {
  std::memset(header, 0, size);
  const long got = pc::raw_read(handle, header, size);
  return std::memcmp(header, id, 16) == 0 ? got : -1;
}

std::uint8_t closing(int handle, std::uint8_t status) {
  pc::raw_close(handle);
  return status;
}

constexpr char kImageId[16] = "Tessera Image__";
constexpr char kIconId[16] = "Tessera Icon___";
constexpr std::size_t kImageHeader = 274;
constexpr std::size_t kIconHeader = 22;
constexpr unsigned kImageSlots = 64;

}  // namespace

std::uint16_t image_width(const std::uint8_t* block) {
  return le16(block);
}
std::uint16_t image_height(const std::uint8_t* block) {
  return le16(block + 2);
}

void get_image(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t** block) {
  const long w = long{x2} - x1 + 1;
  const long h = long{y2} - y1 + 1;
  if (w < 1 || h < 1 || !fits_block(w, h)) return;
  std::uint8_t* b = new_block(w, h);
  if (b == nullptr) return;
  const Span r = _clipping_y(y1, static_cast<int>(h), 0, kHeight - 1);
  const Span c = _clipping_x(x1, static_cast<int>(w), 0, kWidth - 1);
  if (r.count > 0 && c.count > 0) {
    const std::uint8_t* src = page_pointer(_page_number) + r.start * kWidth + c.start;
    std::uint8_t* dst = b + kBlockHeader + r.skip * w + c.skip;
    for (int i = 0; i < r.count; ++i, src += kWidth, dst += w) std::memcpy(dst, src, c.count);
  }
  *block = b;
}

void copy_put(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  opaque(x, y, whole(block), kPage);
}

void put_image(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint8_t mode) {
  auto combine = [mode](std::uint8_t* dst, const std::uint8_t* src, int n) {
    switch (mode) {
      case 'a':
        for (int i = 0; i < n; ++i) dst[i] &= src[i];
        break;
      case 'c':
        std::memcpy(dst, src, n);
        break;
      case 'o':
        for (int i = 0; i < n; ++i) dst[i] |= src[i];
        break;
      case 'x':
        for (int i = 0; i < n; ++i) dst[i] ^= src[i];
        break;
      default:
        std::memset(dst, 255, n);
        break;
    }
  };
  draw(x, y, whole(block), kPage, combine);
}

void image_scale(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint16_t fx,
                 std::uint16_t fy) {
  if (fx == 0 || fy == 0) return;
  const int w = image_width(block);
  const int h = image_height(block);
  const std::uint8_t* pixels = block + kBlockHeader;
  std::uint8_t* page = page_pointer(_page_number);
  // Columns of the enlargement that lie on the page, as block columns.
  const long left = std::max<long>(x, 0);
  const long right = std::min<long>(long{x} + long{w} * fx - 1, kWidth - 1);
  for (long r = 0; r < h; ++r) {
    const long top = long{y} + r * fy;
    if (top > kHeight - 1) break;
    const std::uint8_t* src = pixels + r * w;
    for (long py = std::max<long>(top, 0); py < top + fy && py < kHeight; ++py) {
      std::uint8_t* dst = page + py * kWidth;
      for (long px = left; px <= right; ++px) dst[px] = src[(px - x) / fx];
    }
  }
}

void stencil_put(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint8_t colour) {
  draw(x, y, whole(block), kPage, [colour](std::uint8_t* dst, const std::uint8_t* src, int n) {
    for (int i = 0; i < n; ++i) {
      if (dst[i] != colour) dst[i] = src[i];
    }
  });
}

void stencil_put_opp(std::int16_t x, std::int16_t y, const std::uint8_t* block,
                     std::uint8_t colour) {
  draw(x, y, whole(block), kPage, [colour](std::uint8_t* dst, const std::uint8_t* src, int n) {
    for (int i = 0; i < n; ++i) {
      if (dst[i] == colour) dst[i] = src[i];
    }
  });
}

void char_put(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  transparent(x, y, whole(block), kPage);
}

void char_put_cut(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::int16_t sx,
                  std::int16_t sy, std::int16_t cw, std::int16_t ch) {
  // The part is cut to the block: nothing outside it is read.
  const View b = whole(block);
  const Span c = visible(sx, cw, 0, b.w - 1);
  const Span r = visible(sy, ch, 0, b.h - 1);
  if (c.count == 0 || r.count == 0) return;
  const View part{b.pixels + static_cast<std::size_t>(r.start) * b.w + c.start, c.count, r.count,
                  b.w};
  transparent(x + c.start, y + r.start, part, kPage);
}

void char_put_shade(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  silhouette(x, y, whole(block), kPage);
}

void copy_put_clip_y(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  opaque(x, y, whole(block), window_y());
}

void copy_put_clip_x(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  opaque(x, y, whole(block), window_x());
}

void copy_put_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  opaque(x, y, whole(block), window());
}

void char_put_clip_y(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  transparent(x, y, whole(block), window_y());
}

void char_put_clip_x(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  transparent(x, y, whole(block), window_x());
}

void char_put_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  transparent(x, y, whole(block), window());
}

void char_put_shade_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  silhouette(x, y, whole(block), window());
}

std::uint8_t load_image_file(const char* name, std::uint8_t** block, std::uint16_t index) {
  const int handle = pc::raw_open(name);
  if (handle < 0) return kImageNoFile;
  std::uint8_t header[kImageHeader];
  const long got = read_header(handle, header, sizeof header, kImageId);
  if (got < 0) return closing(handle, kImageNotImage);
  if (index >= header[17] || index >= kImageSlots) return closing(handle, kImageNoIndex);
  // A table cut off before the entry: the image is not in the file.
  if (got < static_cast<long>(18 + 4 * (index + 1))) return closing(handle, kImageNoIndex);
  const std::uint32_t offset = le32(header + 18 + 4 * index);
  std::uint8_t size[4];
  // A record whose size lies past the end of the file is not in the file.
  if (pc::raw_seek(handle, static_cast<long>(offset)) < 0 ||
      pc::raw_read(handle, size, sizeof size) != static_cast<long>(sizeof size)) {
    return closing(handle, kImageNoIndex);
  }
  const long w = le16(size);
  const long h = le16(size + 2);
  if (!fits_block(w, h)) return closing(handle, kImageNoIndex);
  std::uint8_t* b = new_block(w, h);
  if (b == nullptr) return closing(handle, kImageNoMemory);
  read_pixels(handle, b);
  *block = b;
  return closing(handle, kImageLoaded);
}

std::uint8_t load_icon_file(const char* name, std::uint8_t** icons, std::uint16_t first,
                            std::uint16_t number) {
  const int handle = pc::raw_open(name);
  if (handle < 0) return kImageNoFile;
  std::uint8_t header[kIconHeader];
  const long got = read_header(handle, header, sizeof header, kIconId);
  if (got < 0) return closing(handle, kImageNotImage);
  // Counted in full, so that first + number cannot wrap.
  if (long{first} + number > header[17]) return closing(handle, kImageNoIndex);
  // Nothing wanted: nothing to read, whatever the icons' size.
  if (number == 0) return closing(handle, kImageLoaded);
  // A header cut off before the icons' size holds no icons.
  if (got < static_cast<long>(kIconHeader)) return closing(handle, kImageNoIndex);
  const long w = le16(header + 18);
  const long h = le16(header + 20);
  if (!fits_block(w, h)) return closing(handle, kImageNoIndex);
  // Every block first, so that a shortage leaves the array as it was.
  std::uint8_t* blocks[256];
  for (unsigned i = 0; i < number; ++i) {
    blocks[i] = new_block(w, h);
    if (blocks[i] == nullptr) {
      for (unsigned j = 0; j < i; ++j) pc::far_free(blocks[j]);
      return closing(handle, kImageNoMemory);
    }
  }
  pc::raw_seek(handle, static_cast<long>(kIconHeader + first * w * h));
  for (unsigned i = 0; i < number; ++i) {
    read_pixels(handle, blocks[i]);
    icons[i] = blocks[i];
  }
  return closing(handle, kImageLoaded);
}

void clear_icon_array(std::uint8_t** icons, std::uint16_t n) {
  for (unsigned i = 0; i < n; ++i) pc::far_free(icons[i]);
}

}  // namespace tessera
