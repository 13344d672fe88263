#pragma once
// Row loops shared by the page copies and the sprite drawings, 16 pixels at a time.
// Internal to the library.
#include <cstdint>
#include <cstring>

namespace tessera::rows {

using Lanes = std::uint8_t __attribute__((vector_size(16)));
constexpr int kLanes = 16;

inline Lanes load(const std::uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(std::uint8_t* p, Lanes v) {
  std::memcpy(p, &v, sizeof v);
}

// dst[i] = src[i] wherever src[i] is not key.
inline void copy_unless(std::uint8_t* dst, const std::uint8_t* src, int n, std::uint8_t key) {
  const Lanes k = Lanes{} + key;
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const Lanes s = load(src + i);
    const Lanes keep = (Lanes)(s == k);
    store(dst + i, (load(dst + i) & keep) | (s & ~keep));
  }
  for (; i < n; ++i) {
    if (src[i] != key) dst[i] = src[i];
  }
}

// dst[i] = colour wherever src[i] is not key.
inline void fill_unless(std::uint8_t* dst, const std::uint8_t* src, int n, std::uint8_t key,
                        std::uint8_t colour) {
  const Lanes k = Lanes{} + key;
  const Lanes c = Lanes{} + colour;
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const Lanes keep = (Lanes)(load(src + i) == k);
    store(dst + i, (load(dst + i) & keep) | (c & ~keep));
  }
  for (; i < n; ++i) {
    if (src[i] != key) dst[i] = colour;
  }
}

}  // namespace tessera::rows
