#pragma once
// Rectangle loops shared by the page copies and the sprite drawings: rows of w pixels, the
// source and destination rows each stride bytes apart. Internal to the library.
#include <cstdint>

namespace tessera::rows {

// dst = src wherever src is not key.
void copy_unless(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int w,
                 int h, std::uint8_t key);
// dst = colour wherever src is not key.
void fill_unless(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int w,
                 int h, std::uint8_t key, std::uint8_t colour);

}  // namespace tessera::rows
