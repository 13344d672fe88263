#pragma once
#include "platform/requires_cxx20.h"
// Drawing into the page numbered `_page_number`: primitives, picture files with their run-length
// coding, and framed windows. Coordinates are signed 16-bit; rectangles are given by their
// corners (x1, y1) top left and (x2, y2) bottom right, both included.
// Nothing is written or read outside the page: pixels that would fall off it are dropped.
#include <cstddef>
#include <cstdint>

#include "lib/coder.h"

namespace tessera {

// Primitives. Lengths are pixels; 0 or less draws nothing. line draws the true line between its
// points, whichever is given first, rising ones too. Corners given in the wrong order name the
// same rectangle; a box of one row is that row, visited once (so box_xor inverts it once). The
// _xor forms invert colour indices (XOR 255).
void clear_screen(std::uint8_t colour);  // every pixel of the page
void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
std::uint8_t get_pixel(std::int16_t x, std::int16_t y);  // 0 off the page
// From (x, y) to the right, downward, and diagonally down and to the right.
void line_horiz(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour);
void line_vert(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour);
void line_cross(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour);
void line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
// The one-pixel outline of the rectangle, and the filled rectangle.
void box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
void box_xor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour);
void bar_xor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Adds amount to every colour index of the rectangle, wrapping at 256: on a palette of ramps a
// darker or lighter shade of the same colours.
void bar_shade(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t amount);

// Picture files ("Tessera Picture", up to 64 pictures, each a whole page with an optional
// palette, raw or run-length coded). The page's size and the stream coder (and its coding) are
// lib/coder.h's.

// A picture's record begins with a head of 4 bytes: the coded stream's length (16 bits,
// little-endian), whether the page is coded (else 64000 raw bytes follow), whether a palette of
// 768 bytes comes before the page.
inline constexpr std::size_t kPictureHeadBytes = 4;
inline constexpr std::size_t kPictureCodedLengthAt = 0;
inline constexpr std::size_t kPictureCodedAt = 2;
inline constexpr std::size_t kPicturePaletteAt = 3;

// Statuses of the loaders; on 1 to 4 nothing is drawn and no colour changes.
inline constexpr std::uint8_t kPictureDrawn = 0;
inline constexpr std::uint8_t kPictureNoFile = 1;      // the file cannot be opened
inline constexpr std::uint8_t kPictureNotPicture = 2;  // no "Tessera Picture" at its start
// The index is not below the count or 64, or its offset or record head is not in the file.
inline constexpr std::uint8_t kPictureNoIndex = 3;
// No memory for the coded data (a status of this library's own).
inline constexpr std::uint8_t kPictureNoMemory = 4;

// Draws picture index of the file into page `_page_number` (its palette, if it has one, to the
// display first, not to `_palette`; fades still return to `_palette`). Data the file does not
// hold leave their pixels and colours as they were.
std::uint8_t load_picture(const char* name, std::uint8_t index);
// Decodes a coded stream into the page (0 to 3; above 3, the screen) until 64000 pixels are
// written. The stream's length is not known: it must hold a whole page.
void decode_picture(const std::uint8_t* data, std::uint8_t page);
// Allocates a buffer of 64256 bytes into *buffer (the caller frees it) and codes the page into
// it. Returns the coded length, or 0 when the coding would reach 64000 bytes (the buffer is
// still stored: free it). When the buffer cannot be had it returns 0 and leaves *buffer
// untouched.
std::uint16_t incode_picture(std::uint8_t** buffer, std::uint8_t page);
// Draws a headerless PCX-coded file into page `_page_number`: a byte of 0xC0 or more repeats
// the next byte (its low six bits) times, any other byte is one pixel. At most 65535 bytes of
// the file are read; pixels it does not reach keep their values. 0, or 1 for no file, 4 for no
// memory for its bytes.
std::uint8_t pic_data_load(const char* name);

// Windows: a raised frame (light 15 top and left, dark 24 bottom and right), a face of colour 7
// and a sunken groove five pixels in; 13 to 319 pixels wide (x2 - x1 + 1), 13 to 199 high, the
// width tested first. Status 0 = done, 1 = bad width, 2 = bad height (nothing drawn or stored),
// 3 = no memory for the saved background (nothing drawn or stored; a status of this library's
// own). Never pass a block to close_window after a failed open.
inline constexpr std::uint8_t kWindowDone = 0;
inline constexpr std::uint8_t kWindowBadWidth = 1;
inline constexpr std::uint8_t kWindowBadHeight = 2;
inline constexpr std::uint8_t kWindowNoMemory = 3;

// The window alone, nothing saved.
std::uint8_t draw_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Saves the pixels under the rectangle in a new image block stored in *block, then draws.
std::uint8_t open_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                         std::uint8_t** block);
// Puts the saved block back at (x, y) and frees it.
void close_window(std::int16_t x, std::int16_t y, std::uint8_t* block);
// Opens a window of w + 1 by h + 1 pixels in the middle of the screen, from ((320 - w) / 2,
// (200 - h) / 2) to ((320 + w) / 2, (200 + h) / 2) rounded down; its top-left corner goes to *x
// and *y only when it opened.
std::uint8_t center_window(std::int16_t* x, std::int16_t* y, std::uint8_t** block, std::int16_t w,
                           std::int16_t h);

// ---------------------------------------------------------------------------------------------
// Scrolling and rotation of a rectangle (or the whole page) by n rows or columns. Plain scrolls
// leave the uncovered strip as it was, scroll_clear fills it with `_attr_back_color`, rotate
// wraps what leaves at one side around to the other. Corners in the wrong order name the same
// rectangle, which is cut to the page. n of 0 or less changes nothing; n at or beyond the
// rectangle's height (width) moves nothing and clears the whole rectangle; rotate turns by n
// modulo the height (width), and changes nothing when it cannot have its temporary block.
// Directions are 'u', 'd', 'l', 'r'; any other character does nothing.
void scroll_up(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t n);
void scroll_down(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t n);
void scroll_left(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t n);
void scroll_right(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t n);
void scroll(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
            std::uint8_t direction, std::int16_t n);
void scroll_clear(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::uint8_t direction, std::int16_t n);
void rotate(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
            std::uint8_t direction, std::int16_t n);
// The whole page by n rows, 1 to 199, leaving the uncovered rows as they were; other values
// change nothing.
void scroll_up_screen(std::int16_t n);
void scroll_down_screen(std::int16_t n);

}  // namespace tessera
