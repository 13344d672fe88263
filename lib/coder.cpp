// The run-length coder of picture files over plain buffers: groups of up to 128 equal pixels
// (control 257 - n, value) or of up to 128 literal ones (control n - 1, the pixels).
#include "lib/coder.h"

#include <bit>
#include <cstring>

#include "lib/coder_loops.h"
#include "lib/short_runs.h"

namespace tessera {
namespace {

constexpr std::size_t kMaxRun = 128;

std::size_t smaller(std::size_t a, std::size_t b) {
  return a < b ? a : b;
}

// Groups are at most 129 pixels: words of 16 and 8 pixels, the last one overlapping, beat a
// library call or a string instruction.
using detail::copy_short;
using detail::fill_short;
using detail::kLanes;
using detail::Lanes;
using detail::masked_stores_available;
#ifdef TESSERA_MASKED_STORES
using detail::copy_masked;
using detail::fill_masked;
#endif

std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

Lanes load16(const std::uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, kLanes);
  return v;
}

bool zero(Lanes v) {
  std::uint64_t halves[2];
  std::memcpy(halves, &v, kLanes);
  return (halves[0] | halves[1]) == 0;
}

// Byte k of a word loaded by load8 is pixel k. The lowest zero byte, or 8 when there is none
// (the borrow trick can mark bytes above a zero byte, never below it).
int first_zero_byte(std::uint64_t w) {
  const std::uint64_t z = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
  return z == 0 ? 8 : std::countr_zero(z) / 8;
}

int first_nonzero_byte(std::uint64_t w) {
  return w == 0 ? 8 : std::countr_zero(w) / 8;
}

// Pixels from p on that equal pixel p, at most 128.
std::size_t run_length(const std::uint8_t* pixels, std::size_t p) {
  const std::size_t limit = smaller(kMaxRun, kPagePixels - p);
  const std::uint64_t same = pixels[p] * 0x0101010101010101ull;
  // Counted from pixel p itself, so that a run of 128 takes whole words. Most runs end within
  // their first two words.
  std::size_t n = 0;
  if (limit >= 17) {
    // Byte j of a neighbours' difference is 0 where pixel j equals its successor: no broadcast
    // of the run's colour on the way from one group to the next.
    const int k = first_nonzero_byte(load8(pixels + p) ^ load8(pixels + p + 1));
    if (k < 8) return static_cast<std::size_t>(k + 1);
    const int k2 = first_nonzero_byte(load8(pixels + p + 8) ^ load8(pixels + p + 9));
    if (k2 < 8) return static_cast<std::size_t>(9 + k2);
  }
  // Long runs of the sky and the ground: 64 pixels a test, from p again so that a run of 128
  // takes two.
  if (n + 64 <= limit) {
    const Lanes value = Lanes{} + pixels[p];
    while (n + 64 <= limit) {
      const std::uint8_t* q = pixels + p + n;
      if (!zero((load16(q) ^ value) | (load16(q + 16) ^ value) | (load16(q + 32) ^ value) |
                (load16(q + 48) ^ value))) {
        break;
      }
      n += 64;
    }
    n = n > 16 ? n : 16;  // the first two words are equal
  }
  while (n + 8 <= limit) {
    const int k = first_nonzero_byte(load8(pixels + p + n) ^ same);
    n += k;
    if (k < 8) return n;
  }
  while (n < limit && pixels[p + n] == pixels[p]) ++n;
  return n;
}

// Pixels of a literal group from p: p itself, then each one that differs from its successor,
// at most 128. The last pixel of the page has no successor and is always taken.
std::size_t literal_length(const std::uint8_t* pixels, std::size_t p) {
  const std::size_t limit = smaller(p + kMaxRun, kPagePixels);
  std::size_t q = p + 1;
  // Most stretches are a pixel or two between runs: one word first.
  if (q + 8 <= limit && q + 9 <= kPagePixels) {
    const int k = first_zero_byte(load8(pixels + q) ^ load8(pixels + q + 1));
    if (k < 8) return 1 + static_cast<std::size_t>(k);
    q += 8;
  }
  // The dithered stretches: 16 pixels a test while none equals its successor.
  while (q + 16 <= limit && q + 17 <= kPagePixels) {
    const std::uint64_t a = load8(pixels + q) ^ load8(pixels + q + 1);
    const std::uint64_t b = load8(pixels + q + 8) ^ load8(pixels + q + 9);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    if ((((a - kOnes) & ~a) | ((b - kOnes) & ~b)) & kHighs) break;
    q += 16;
  }
  while (q < limit && q + 9 <= kPagePixels) {
    const int k = first_zero_byte(load8(pixels + q) ^ load8(pixels + q + 1));
    q += k;
    if (k < 8) return smaller(q, limit) - p;
  }
  while (q < limit && (q + 1 == kPagePixels || pixels[q] != pixels[q + 1])) ++q;
  return smaller(q, limit) - p;
}

// How far decoding has read and written.
struct Decoded {
  std::size_t in = 0, out = 0;
};

constexpr std::size_t kLongestGroup = 130;  // in bytes; 129 pixels

Decoded decode_words(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels) {
  // Groups are written with three words whatever their length (no branch on it): up to 47
  // pixels past their end, which the groups after them write again, and a stretch reads up to
  // 47 bytes past its own, which the stream holds. While the data holds 95 bytes past a whole
  // group, those describe at least 47 pixels, or reach the page's end. While 3202 pixels are
  // left, at least 25 groups (50 bytes) follow a group in a stream that describes the page,
  // however long the data is said to be.
  constexpr std::size_t kWords = 3;
  constexpr std::size_t kReach = kWords * kLanes;
  constexpr std::size_t kDataAfter = 2 * kReach - 1;
  constexpr std::size_t kPixelsAfter = kLongestGroup + 24 * kMaxRun + 2;
  std::size_t in = 0, out = 0;
  while (length - in >= kLongestGroup + kDataAfter && kPagePixels - out >= kPixelsAfter) {
    const std::uint8_t control = data[in];
    std::uint8_t* dst = pixels + out;
    if (control > 0x80) {
      const std::size_t n = 257u - control;
      const Lanes v = Lanes{} + data[in + 1];
      for (std::size_t i = 0; i < kReach; i += kLanes) std::memcpy(dst + i, &v, kLanes);
      for (std::size_t i = kReach; i < n; i += kLanes) std::memcpy(dst + i, &v, kLanes);
      out += n;
      in += 2;
    } else {
      const std::size_t n = control + 1u;
      const std::uint8_t* src = data + in + 1;
      for (std::size_t i = 0; i < kReach; i += kLanes) std::memcpy(dst + i, src + i, kLanes);
      for (std::size_t i = kReach; i < n; i += kLanes) std::memcpy(dst + i, src + i, kLanes);
      out += n;
      in += n + 1;
    }
  }
  return {in, out};
}

#ifdef TESSERA_MASKED_STORES
// Whole groups that lie in the data and the page, each written exactly: no margins.
TESSERA_MASKED_TARGET Decoded decode_masked(const std::uint8_t* data, std::size_t length,
                                            std::uint8_t* pixels) {
  std::size_t in = 0, out = 0;
  if (length < kLongestGroup) return {};
  const std::size_t last_group = length - kLongestGroup;
  while (in <= last_group && out + kLongestGroup - 1 <= kPagePixels) {
    const std::uint8_t control = data[in];
    if (control > 0x80) {
      const std::size_t n = 257u - control;
      fill_masked(pixels + out, data[in + 1], n);
      out += n;
      in += 2;
    } else {
      const std::size_t n = control + 1u;
      const std::uint8_t* src = data + in + 1;
      copy_masked(pixels + out, src, smaller(n, kMaxRun));
      if (n > kMaxRun) pixels[out + kMaxRun] = src[kMaxRun];
      out += n;
      in += n + 1;
    }
  }
  return {in, out};
}
#endif

// The groups from where a loop stopped, each checked against the data's and the page's end.
std::size_t decode_exactly(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels,
                           Decoded from) {
  auto [in, out] = from;
  while (out < kPagePixels && in < length) {
    const std::uint8_t control = data[in++];
    if (control > 0x80) {
      if (in == length) break;
      const std::uint8_t value = data[in++];
      const std::size_t count = smaller(257 - control, kPagePixels - out);
      fill_short(pixels + out, value, count);
      out += count;
    } else {
      // A group past the page's end is cut at its last pixel, one past the data where it ends.
      const std::size_t count = smaller(smaller(control + 1u, kPagePixels - out), length - in);
      copy_short(pixels + out, data + in, count);
      out += count;
      in += control + 1u;
    }
  }
  return out;
}

}  // namespace

std::size_t detail::decode_stream_words(const std::uint8_t* data, std::size_t length,
                                        std::uint8_t* pixels) {
  return decode_exactly(data, length, pixels, decode_words(data, length, pixels));
}

std::size_t decode_stream(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels) {
#ifdef TESSERA_MASKED_STORES
  if (masked_stores_available()) {
    return decode_exactly(data, length, pixels, decode_masked(data, length, pixels));
  }
#endif
  return detail::decode_stream_words(data, length, pixels);
}

std::uint16_t incode_stream(const std::uint8_t* pixels, std::uint8_t* out) {
  std::size_t p = 0, n = 0;
  while (p < kPagePixels) {
    if (p + 1 < kPagePixels && pixels[p] == pixels[p + 1]) {
      const std::size_t run = run_length(pixels, p);
      out[n++] = static_cast<std::uint8_t>(257 - run);
      out[n++] = pixels[p];
      p += run;
    } else {
      const std::size_t taken = literal_length(pixels, p);
      out[n++] = static_cast<std::uint8_t>(taken - 1);
      copy_short(out + n, pixels + p, taken);
      n += taken;
      p += taken;
    }
    // The buffer's spare 256 bytes hold the group that crosses the limit.
    if (n >= kPagePixels) return 0;
  }
  return static_cast<std::uint16_t>(n);
}

std::size_t decode_pcx_stream(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels) {
  std::size_t in = 0, out = 0;
  while (out < kPagePixels && in < length) {
    const std::uint8_t b = data[in++];
    if (b >= 0xC0) {
      if (in == length) break;
      const std::uint8_t value = data[in++];
      const std::size_t count = smaller(b & 0x3Fu, kPagePixels - out);
      std::memset(pixels + out, value, count);
      out += count;
    } else {
      pixels[out++] = b;
    }
  }
  return out;
}

}  // namespace tessera
