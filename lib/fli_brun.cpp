// Both fast loops take only packets that lie wholly in the data and in the page, and leave the
// rest to the exact loop, which checks every byte it reads against the data's end.
#include "lib/fli_brun.h"

#include <cstring>

#include "lib/page.h"
#include "lib/short_runs.h"

namespace tessera::detail {
namespace {

constexpr std::size_t kPage = kPageBytes;
constexpr std::size_t kRow = kPageWidth;
constexpr std::size_t kLongestPacket = 128;  // pixels: a stretch of 128 (size byte -128)
// A line's count, a packet's size and its longest stretch.
constexpr std::size_t kLongestStep = 2 + kLongestPacket;

// Where decoding stands between the loops.
struct Cursor {
  std::size_t at = 0;   // the next byte of data
  std::size_t pos = 0;  // the next pixel
  unsigned left = 0;    // packets of the current line not yet read
  bool ended = false;   // a size of 0 ended the chunk
};

std::size_t smaller(std::size_t a, std::size_t b) {
  return a < b ? a : b;
}

int signed_byte(std::uint8_t b) {
  return static_cast<std::int8_t>(b);
}

void decode_exactly(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels, Cursor c) {
  auto has = [size](std::size_t at, std::size_t n) { return at <= size && n <= size - at; };
  std::size_t pos = c.pos, at = c.at;
  unsigned left = c.left;
  while (pos < kPage && (left > 0 || has(at, 1))) {
    const unsigned packets = left > 0 ? left : data[at++];
    left = 0;
    const std::size_t row_end = (pos / kRow + 1) * kRow;
    for (unsigned p = 0; packets == 0 ? pos < row_end : p < packets; ++p) {
      if (!has(at, 1)) return;
      const int s = signed_byte(data[at++]);
      if (s == 0) return;
      if (s > 0) {
        if (!has(at, 1)) return;
        const auto n = static_cast<std::size_t>(s);
        fill_short(pixels + pos, data[at++], smaller(n, kPage - pos));
        pos += n;
      } else {
        const auto n = static_cast<std::size_t>(-s);
        const std::size_t held = smaller(n, size - at);
        copy_short(pixels + pos, data + at, smaller(held, kPage - pos));
        if (held < n) return;
        at += n;
        pos += n;
      }
      if (pos >= kPage) return;
    }
  }
}

// Packets are written into the window with three whole words whatever their length, so that a
// short packet takes no branch on it: up to kReach bytes past its end, into the window's slack or
// over bytes that the packets after it write again. The window goes to the page with one copy,
// made before either could overflow, so the page gets exactly the packets' pixels.
constexpr std::size_t kWord = kLanes;
constexpr std::size_t kReach = 3 * kWord;
constexpr std::size_t kWindow = 2048;

Cursor run_windowed(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels) {
  // The words read past a stretch stay within its longest step.
  static_assert(kReach <= kLongestPacket);
  if (size < kLongestStep) return {};
  const std::size_t last_step = size - kLongestStep;
  alignas(kWord) std::uint8_t window[kWindow + kLongestPacket + kReach];
  std::size_t at = 0, pos = 0, used = 0;
  unsigned left = 0;
  bool ended = false;
  // Valid while a whole packet fits in the page after the window's pixels.
  auto window_limit = [&pos] { return smaller(kWindow, kPage - kLongestPacket - pos); };
  std::size_t limit = window_limit();
  while (at <= last_step) {
    if (left == 0) {
      if (data[at] == 0) break;  // up to the line's end: the exact loop's
      left = data[at++];
    }
    const int s = signed_byte(data[at]);
    std::uint8_t* to = window + used;
    if (s > 0) {
      const auto n = static_cast<std::size_t>(s);
      const Lanes v = Lanes{} + data[at + 1];
      for (std::size_t i = 0; i < kReach; i += kWord) std::memcpy(to + i, &v, kWord);
      for (std::size_t i = kReach; i < n; i += kWord) std::memcpy(to + i, &v, kWord);
      at += 2;
      used += n;
    } else {
      if (s == 0) {
        ended = true;
        break;
      }
      const auto n = static_cast<std::size_t>(-s);
      const std::uint8_t* from = data + at + 1;
      for (std::size_t i = 0; i < kReach; i += kWord) std::memcpy(to + i, from + i, kWord);
      for (std::size_t i = kReach; i < n; i += kWord) std::memcpy(to + i, from + i, kWord);
      at += 1 + n;
      used += n;
    }
    --left;
    if (used >= limit) {
      std::memcpy(pixels + pos, window, used);
      pos += used;
      used = 0;
      if (pos + kLongestPacket >= kPage) break;
      limit = window_limit();
    }
  }
  std::memcpy(pixels + pos, window, used);
  return {at, pos + used, left, ended};
}

#ifdef TESSERA_MASKED_STORES
// One packet at data[at] into pixels[pos]; false, with nothing read past its size, for a size of 0.
TESSERA_MASKED_TARGET inline bool masked_packet(const std::uint8_t* data, std::size_t& at,
                                                std::uint8_t* pixels, std::size_t& pos) {
  const int s = signed_byte(data[at]);
  if (s > 0) {
    const auto n = static_cast<std::size_t>(s);
    fill_masked(pixels + pos, data[at + 1], n);
    at += 2;
    pos += n;
    return true;
  }
  if (s == 0) return false;
  const auto n = static_cast<std::size_t>(-s);
  copy_masked(pixels + pos, data + at + 1, n);
  at += 1 + n;
  pos += n;
  return true;
}

TESSERA_MASKED_TARGET Cursor run_masked(const std::uint8_t* data, std::size_t size,
                                        std::uint8_t* pixels) {
  // In locals: the page's bytes may alias anything, the returned cursor too.
  std::size_t at = 0, pos = 0;
  unsigned left = 0;
  // Four packets a test of the ends while four longest ones fit (most lines hold a dozen or more
  // packets), then one at a time.
  constexpr unsigned kBlock = 4;
  if (size >= kBlock * kLongestStep) {
    const std::size_t last_block = size - kBlock * kLongestStep;
    while (at <= last_block && pos + kBlock * kLongestPacket <= kPage) {
      if (left == 0) {
        if (data[at] == 0) return {at, pos, left, false};
        left = data[at++];
      }
      if (left >= kBlock) {
#pragma GCC unroll 4
        for (unsigned k = 0; k < kBlock; ++k) {
          if (!masked_packet(data, at, pixels, pos)) return {at, pos, left, true};
        }
        left -= kBlock;
      } else {
        if (!masked_packet(data, at, pixels, pos)) return {at, pos, left, true};
        --left;
      }
    }
  }
  if (size < kLongestStep) return {};
  const std::size_t last_step = size - kLongestStep;
  while (at <= last_step && pos + kLongestPacket <= kPage) {
    if (left == 0) {
      if (data[at] == 0) break;
      left = data[at++];
    }
    if (!masked_packet(data, at, pixels, pos)) return {at, pos, left, true};
    --left;
  }
  return {at, pos, left, false};
}
#endif

void finish(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels, const Cursor& c) {
  if (!c.ended) decode_exactly(data, size, pixels, c);
}

}  // namespace

void decode_brun_windowed(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels) {
  finish(data, size, pixels, run_windowed(data, size, pixels));
}

void decode_brun(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels) {
#ifdef TESSERA_MASKED_STORES
  if (masked_stores_available()) {
    finish(data, size, pixels, run_masked(data, size, pixels));
    return;
  }
#endif
  decode_brun_windowed(data, size, pixels);
}

}  // namespace tessera::detail
