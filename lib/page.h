#pragma once
#include "platform/requires_cxx20.h"
// Screen pages: page 0 is video memory (the screen), pages 1 to 3 off-screen blocks of 64000
// bytes from the far heap. A page is 200 rows of 320 colour indices, top row first: pixel (x, y)
// is byte y x 320 + x. Drawing everywhere in the library goes to the page numbered
// `_page_number`. Also the copies between pages and the display's planar video-memory buffers.
//
// Rectangles are given by their corners (x1, y1) top left and (x2, y2) bottom right, both
// included; coordinates are signed 16-bit pixels. Copies never read or write outside a page:
// rectangles are cut to the page (for copy_page_move both the source and the placed rectangle),
// a rectangle with its corners in the wrong order copies nothing, and a page or buffer number
// above 3 copies nothing. No call reports an error but init_page.
#include <cstdint>

#include "platform/vga.h"

namespace tessera {

// A page's size: the screen's, 320 x 200 pixels, one byte each.
inline constexpr unsigned kPageWidth = pc::kScreenWidth;
inline constexpr unsigned kPageHeight = pc::kScreenHeight;
inline constexpr unsigned kPageBytes = pc::kScreenPixels;

// Where each page's first pixel is. Entries of pages that are not allocated refer to video
// memory, from program start on, so drawing on such a page draws on the screen.
// `_page_number` (0 to 3, 0 at start) selects the page drawing goes to: callers set it directly
// and set it back to 0. `_last_page_number` is the count of pages init_page allocated.
extern std::uint8_t* screen_page[4];
extern std::uint8_t _page_number;
extern std::uint8_t _last_page_number;

// Hooks of the animation player (lib/fli.h tells when it calls them and what `_stop` returns);
// null at start; nothing in this module calls them.
using PageHook = void (*)();
using StopHook = std::uint8_t (*)();
extern PageHook _first;
extern PageHook _second;
extern StopHook _stop;

// n of 1 to 3: allocates pages 1 to n, sets `_page_number` = 0, returns 0. Otherwise returns 1
// and changes nothing. A page that cannot be had (no memory) keeps referring to video memory,
// still with 0: compare page_pointer(p) with page_pointer(0) to find out. Called again, it keeps
// the pages it has and frees those above n.
std::uint8_t init_page(std::uint8_t n);
// The page's first pixel; video memory for page 0, for a page not allocated and for any number
// above 3.
std::uint8_t* page_pointer(std::uint8_t page);
// Frees the off-screen pages, points their entries back at video memory and sets
// `_page_number` = 0; a second call frees nothing.
void close_page();

// All 64000 bytes of src to dst; a page onto itself changes nothing.
void copy_page(std::uint8_t src, std::uint8_t dst);
// Transparent copy of the rectangle to the same place in dst: pixels of `_attr_null_color`
// (lib/common.h, read once at the start) leave dst as it was.
void copy_page_char(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2);
// Opaque copy of the rectangle to the same place in dst.
void copy_page_cut(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2);
// Opaque copy of the rectangle to dst with its top-left corner at (dx, dy); the source and the
// placed rectangle may overlap on one page.
void copy_page_move(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2, std::int16_t dx, std::int16_t dy);
// Whole rows y1 to y2 of src to the same rows of dst.
void copy_page_horiz(std::uint8_t src, std::uint8_t dst, std::int16_t y1, std::int16_t y2);

// The page to the screen, then `_page_number` = 0.
void activity_page(std::uint8_t page);
// The page to the screen in step + 1 interleaved passes, a blind-like reveal: pass p copies rows
// p, p + step + 1, p + 2 (step + 1), ... and is followed by a wait of milliseconds (so step + 1
// waits in all, even for passes that find no row). Then `_page_number` = 0.
void activity_page_step(std::uint8_t page, std::uint8_t step, std::uint16_t milliseconds);

// VGA registers and the four buffers of planar video memory. Buffer k (0 to 3) is the 16000
// bytes from 16000 x k of each of the four planes; a page stored in a buffer has pixel i at byte
// 16000 x k + i / 4 of plane i mod 4. Buffer 0 is taken to be the screen. Each copy leaves the
// sequencer in chain-4 mode with all planes enabled, and write mode 0.
//
// write_mode: bits 0-1 of the graphics controller's mode register (mode 0 to 3), the other bits
// kept. set_start_addr: the video-memory address the display starts at (CRT registers 0x0C and
// 0x0D).
void write_mode(std::uint8_t mode);
void set_start_addr(std::uint16_t address);
// Buffer src to buffer dst in all four planes, through the latches (write mode 1).
void copy_buffer_to_buffer(std::uint8_t src, std::uint8_t dst);
// The buffer's picture into the page: buffer 0 is a copy of the screen; page 0 means buffer 0.
void copy_buffer_to_page(std::uint8_t buffer, std::uint8_t page);
// The page's picture into the buffer, the same way round.
void copy_page_to_buffer(std::uint8_t page, std::uint8_t buffer);

}  // namespace tessera
