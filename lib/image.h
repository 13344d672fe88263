#pragma once
#include "platform/requires_cxx20.h"
// Image blocks and sprite drawing into the page numbered `_page_number`, and the image and icon
// files. A block is width (u16 little-endian), height (u16), then width x height colour indices,
// row by row, in one far-heap block of at most 65535 bytes owned by whoever received it (free it
// with pc::far_free, an icon array with clear_icon_array).
//
// A block is placed by the position (x, y) of its top-left pixel, signed 16-bit, anywhere: the
// unclipped drawings draw exactly what lies on the page and drop the rest; the clipped ones
// (`_clip` in the name) draw what lies inside the clip window of lib/common.h, the `_x` and
// `_y` forms clipping at its left and right or its top and bottom only (and at the page). Blocks
// passed in must be whole blocks; the drawings do not change them. Transparent drawings skip the
// block's pixels of `_attr_null_color`; silhouettes draw `_attr_shade_color` (lib/common.h, both
// read at each call).
#include <cstdint>

namespace tessera {

// The block's size in pixels.
std::uint16_t image_width(const std::uint8_t* block);
std::uint16_t image_height(const std::uint8_t* block);

// Allocates a block of the rectangle (x1, y1) to (x2, y2), both included, copies it from the
// page into it and stores its address in *block. Corners in the wrong order, a block that would
// exceed 65535 bytes (width x height > 65531), or no memory: *block is left untouched and
// nothing is allocated, so set it to null first to find out. Pixels off the page read as 0.
void get_image(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t** block);

// Opaque: every pixel of the block.
void copy_put(std::int16_t x, std::int16_t y, const std::uint8_t* block);
// Each block pixel b combined with the page pixel p: mode 'a' writes b AND p, 'c' b, 'o' b OR p,
// 'x' b XOR p; any other mode fills the block's rectangle with 255.
void put_image(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint8_t mode);
// Opaque, each pixel as an fx by fy rectangle (fx x width by fy x height in all); a factor of 0
// draws nothing.
void image_scale(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint16_t fx,
                 std::uint16_t fy);
// The block's pixel only where the page's is not colour (stencil_put), or only where it is
// colour (stencil_put_opp).
void stencil_put(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::uint8_t colour);
void stencil_put_opp(std::int16_t x, std::int16_t y, const std::uint8_t* block,
                     std::uint8_t colour);
// Transparent: the sprite drawing.
void char_put(std::int16_t x, std::int16_t y, const std::uint8_t* block);
// Transparent, only the part of columns sx to sx + cw - 1 and rows sy to sy + ch - 1, drawn
// where it lies with the whole block at (x, y): its top-left pixel at (x + sx, y + sy). The part
// is cut to the block: nothing outside the block is read.
void char_put_cut(std::int16_t x, std::int16_t y, const std::uint8_t* block, std::int16_t sx,
                  std::int16_t sy, std::int16_t cw, std::int16_t ch);
// Silhouette: `_attr_shade_color` wherever the block's pixel is not `_attr_null_color`.
void char_put_shade(std::int16_t x, std::int16_t y, const std::uint8_t* block);

// The clipped forms of copy_put, char_put and char_put_shade. They rely on the clip window
// lying on the page.
void copy_put_clip_y(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void copy_put_clip_x(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void copy_put_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_clip_y(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_clip_x(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void char_put_shade_clip(std::int16_t x, std::int16_t y, const std::uint8_t* block);

// Statuses of the image and icon files ("Tessera Image__", up to 64 images of any size at the
// offsets of a table; "Tessera Icon___", icons of one size back to back). 1, 2, 3 and 4 leave
// the caller's variable or array untouched and hold no memory.
inline constexpr std::uint8_t kImageLoaded = 0;
inline constexpr std::uint8_t kImageNoFile = 1;    // the file cannot be opened
inline constexpr std::uint8_t kImageNotImage = 2;  // it does not begin with its identification
// The index is not in the file: not below the count (or above 63), the table or the record's
// size cut off, or a record too large for one block (width x height + 4 > 65535).
inline constexpr std::uint8_t kImageNoIndex = 3;
// No memory for a block (a status of this library's own).
inline constexpr std::uint8_t kImageNoMemory = 4;

// Image index of the file into a new block, its address in *block. Pixels the file does not
// hold (a record cut short) read as 0.
std::uint8_t load_image_file(const char* name, std::uint8_t** block, std::uint16_t index);
// Icons first to first + number - 1 of the file into new blocks, their addresses in elements 0
// to number - 1 of icons (room for number pointers; number at most 255 is what a file holds).
// 3 when first + number is above the count (counted without wrapping) or, with icons wanted,
// when the header is cut before their size or an icon would not fit a block. number 0 loads
// nothing and returns 0 whenever first is at most the count. Every block is had before any is
// stored: with 4 the array is as it was. Pixels the file does not hold read as 0.
std::uint8_t load_icon_file(const char* name, std::uint8_t** icons, std::uint16_t first,
                            std::uint16_t number);
// Frees the blocks of elements 0 to n - 1; the elements keep their now dangling values.
void clear_icon_array(std::uint8_t** icons, std::uint16_t n);

}  // namespace tessera
