#pragma once
// Fills and copies of the short runs that picture and animation data are made of (at most a few
// hundred bytes): a call of memset or memcpy costs more than their bytes. Overlapping stores of
// the largest whole word that fits twice cover exactly the n bytes, never one past them, and read
// only the n bytes of the source. Private to the library.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessera::detail {

using Lanes = std::uint8_t __attribute__((vector_size(16)));
inline constexpr std::size_t kLanes = 16;

[[gnu::always_inline]] inline void fill_short(std::uint8_t* dst, std::uint8_t value,
                                              std::size_t n) {
  const std::uint64_t w = value * 0x0101010101010101ull;
  if (n >= kLanes) {
    const Lanes v = Lanes{} + value;
    for (std::size_t i = 0; i + kLanes < n; i += kLanes) std::memcpy(dst + i, &v, kLanes);
    std::memcpy(dst + n - kLanes, &v, kLanes);
  } else if (n >= 8) {
    std::memcpy(dst, &w, 8);
    std::memcpy(dst + n - 8, &w, 8);
  } else if (n >= 4) {
    std::memcpy(dst, &w, 4);
    std::memcpy(dst + n - 4, &w, 4);
  } else if (n >= 2) {
    std::memcpy(dst, &w, 2);
    std::memcpy(dst + n - 2, &w, 2);
  } else if (n == 1) {
    dst[0] = value;
  }
}

// Both words are read before either is written.
template <typename Word>
[[gnu::always_inline]] inline void copy_two_words(std::uint8_t* dst, const std::uint8_t* src,
                                                  std::size_t n) {
  Word head, tail;
  std::memcpy(&head, src, sizeof(Word));
  std::memcpy(&tail, src + n - sizeof(Word), sizeof(Word));
  std::memcpy(dst, &head, sizeof(Word));
  std::memcpy(dst + n - sizeof(Word), &tail, sizeof(Word));
}

[[gnu::always_inline]] inline void copy_short(std::uint8_t* dst, const std::uint8_t* src,
                                              std::size_t n) {
  if (n >= kLanes) {
    for (std::size_t i = 0; i + kLanes < n; i += kLanes) std::memcpy(dst + i, src + i, kLanes);
    std::memcpy(dst + n - kLanes, src + n - kLanes, kLanes);
  } else if (n >= 8) {
    copy_two_words<std::uint64_t>(dst, src, n);
  } else if (n >= 4) {
    copy_two_words<std::uint32_t>(dst, src, n);
  } else if (n >= 2) {
    copy_two_words<std::uint16_t>(dst, src, n);
  } else if (n == 1) {
    dst[0] = src[0];
  }
}

}  // namespace tessera::detail
