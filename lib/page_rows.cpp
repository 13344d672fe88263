#include "lib/page_rows.h"

#include <cstring>

// Vectors pass only between inlined helpers of this file, never across its interface. They go
// by reference: for a vector passed by value GCC prints its ABI note despite the pragma.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tessera::rows {

namespace {

// 32 pixels a step; the compiler makes one or two vector registers of it.
using Lanes = std::uint8_t __attribute__((vector_size(32)));
constexpr int kLanes = sizeof(Lanes);

inline Lanes load(const std::uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(std::uint8_t* p, const Lanes& v) {
  std::memcpy(p, &v, sizeof v);
}

// A transparent pixel keeps dst; any other takes what pick gives for it.
template <class Pick, class PickOne>
inline void keyed(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int w,
                  int h, std::uint8_t key, const Pick& pick, const PickOne& pick_one) {
  const Lanes k = Lanes{} + key;
  for (int y = 0; y < h; ++y, dst += dst_stride, src += src_stride) {
    int i = 0;
    for (; i + kLanes <= w; i += kLanes) {
      const Lanes s = load(src + i);
      const Lanes keep = (Lanes)(s == k);
      store(dst + i, (load(dst + i) & keep) | (pick(s) & ~keep));
    }
    for (; i < w; ++i) {
      if (src[i] != key) dst[i] = pick_one(src[i]);
    }
  }
}

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__)
#define RC_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define RC_WIDE_VECTORS
#endif

RC_WIDE_VECTORS
void copy_unless(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int w,
                 int h, std::uint8_t key) {
  keyed(
      dst, dst_stride, src, src_stride, w, h, key, [](const Lanes& s) { return s; },
      [](std::uint8_t s) { return s; });
}

RC_WIDE_VECTORS
void fill_unless(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int w,
                 int h, std::uint8_t key, std::uint8_t colour) {
  const Lanes c = Lanes{} + colour;
  keyed(
      dst, dst_stride, src, src_stride, w, h, key, [c](const Lanes&) { return c; },
      [colour](std::uint8_t) { return colour; });
}

}  // namespace tessera::rows
