#pragma once
// Fills and copies of the short runs that picture and animation data are made of (at most a few
// hundred bytes): a call of memset or memcpy costs more than their bytes. Overlapping stores of
// the largest whole word that fits twice cover exactly the n bytes, never one past them, and read
// only the n bytes of the source. Private to the library.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESSERA_MASKED_STORES 1
#endif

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

// Where the CPU stores bytes under a mask (AVX-512BW, with VL and BMI2 for the masks), a run or a
// copy of up to 128 bytes is one or two stores that write exactly its bytes, and a copy reads
// exactly its source's: decoders write straight into the page without words past a group.
inline bool masked_stores_available() {
#ifdef TESSERA_MASKED_STORES
  static const bool available = __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("bmi2");
  return available;
#else
  return false;
#endif
}

#ifdef TESSERA_MASKED_STORES
// For functions that call the masked fills and copies, taken only where masked_stores_available().
#define TESSERA_MASKED_TARGET [[gnu::target("avx512bw,avx512vl,bmi2")]]
inline constexpr std::size_t kMaskedLanes = 64;

// n (up to 128) bytes of value at dst.
TESSERA_MASKED_TARGET inline void fill_masked(std::uint8_t* dst, std::uint8_t value,
                                              std::size_t n) {
  const __m512i v = _mm512_set1_epi8(static_cast<char>(value));
  _mm512_mask_storeu_epi8(dst, _bzhi_u64(~0ull, n), v);
  if (n > kMaskedLanes) {
    _mm512_mask_storeu_epi8(dst + kMaskedLanes, _bzhi_u64(~0ull, n - kMaskedLanes), v);
  }
}

// n (up to 128) bytes from src to dst.
TESSERA_MASKED_TARGET inline void copy_masked(std::uint8_t* dst, const std::uint8_t* src,
                                              std::size_t n) {
  const __mmask64 head = _bzhi_u64(~0ull, n);
  _mm512_mask_storeu_epi8(dst, head, _mm512_maskz_loadu_epi8(head, src));
  if (n > kMaskedLanes) {
    const __mmask64 tail = _bzhi_u64(~0ull, n - kMaskedLanes);
    _mm512_mask_storeu_epi8(dst + kMaskedLanes, tail,
                            _mm512_maskz_loadu_epi8(tail, src + kMaskedLanes));
  }
}
#endif

}  // namespace tessera::detail
