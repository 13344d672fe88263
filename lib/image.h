#pragma once
// Image blocks and sprite drawing into the page numbered `_page_number`, and the image and icon
// files. A block is width (u16 little-endian), height (u16), then width x height colour indices,
// row by row, in one far-heap block of at most 65535 bytes owned by whoever received it.
//
// The unclipped drawings draw exactly what lies on the page and drop the rest; the clipped
// ones draw what lies inside the clip window.
#include <cstdint>

namespace tessera {

std::uint16_t image_width(const std::uint8_t* block);
std::uint16_t image_height(const std::uint8_t* block);

// Allocates a block of the rectangle and copies it from the page into it; stores its address in
// *block. Corners in the wrong order or a block that would exceed 65535 bytes, or no memory:
// *block is left untouched. Pixels off the page read as 0.
void get_image(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t** block);

void copy_put(std::int16_t x, std::int16_t y, const std::uint8_t* block);
// 'a' AND, 'c' copy, 'o' OR, 'x' XOR; any other mode fills the rectangle with 255.
void put_image(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint8_t mode);
// Each pixel as an fx by fy rectangle; factors of 0 draw nothing.
void image_scale(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint16_t fx,
                 std::uint16_t fy);
void stencil_put(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint8_t colour);
void stencil_put_opp(std::int16_t x, std::int16_t y, const std::uint8_t* block,
                     std::uint8_t colour);
void char_put(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_cut(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::int16_t sx,
                  std::int16_t sy, std::int16_t cw, std::int16_t ch);
void char_put_shade(std::int16_t x, std::int16_t y, const std::uint8_t* block);

void copy_put_clip_y(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void copy_put_clip_x(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void copy_put_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_clip_y(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_clip_x(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_shade_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block);

// Image files ("Tessera Image__") and icon files ("Tessera Icon___").
inline constexpr std::uint8_t kImageLoaded = 0;
inline constexpr std::uint8_t kImageNoFile = 1;
inline constexpr std::uint8_t kImageNotImage = 2;
// Index not in the file, or a record too large for one block (width x height + 4 > 65535).
inline constexpr std::uint8_t kImageNoIndex = 3;
// The block could not be allocated; nothing is stored.
inline constexpr std::uint8_t kImageNoMemory = 4;

std::uint8_t load_image_file(const char* name, std::uint8_t** block, std::uint16_t index);
// Elements 0 to number - 1 of icons get icons first to first + number - 1. number 0 loads nothing
// and returns 0 whenever first is at most the count, whatever the icons' size says.
std::uint8_t load_icon_file(const char* name, std::uint8_t** icons, std::uint16_t first,
                            std::uint16_t number);
void clear_icon_array(std::uint8_t** icons, std::uint16_t n);

}  // namespace tessera
