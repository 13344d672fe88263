#pragma once
// Screen pages: page 0 is video memory, pages 1 to 3 off-screen blocks of 64000 bytes. Drawing
// goes to the page numbered `_page_number`. Also the copies between pages and the display's
// planar video-memory buffers.
//
// Copies never write or read outside a page: rectangles are cut to the page (for copy_page_move
// both the source and the placed rectangle), and a page number above 3 copies nothing.
#include <cstdint>

namespace tessera {

inline constexpr unsigned kPageWidth = 320;
inline constexpr unsigned kPageHeight = 200;
inline constexpr unsigned kPageBytes = 64000;

// Entries of pages that are not allocated refer to video memory, from program start on.
extern std::uint8_t* screen_page[4];
extern std::uint8_t _page_number;
extern std::uint8_t _last_page_number;

// Hooks of the animation player; null at start, nothing here calls them.
using PageHook = void (*)();
using StopHook = std::uint8_t (*)();
extern PageHook _first;
extern PageHook _second;
extern StopHook _stop;

// n of 1 to 3: allocates pages 1 to n, sets `_page_number` = 0, returns 0. Otherwise returns 1
// and changes nothing. A page that cannot be had keeps referring to video memory.
std::uint8_t init_page(std::uint8_t n);
// The page's first pixel; video memory for page 0 (and for any number above 3).
std::uint8_t* page_pointer(std::uint8_t page);
void close_page();

void copy_page(std::uint8_t src, std::uint8_t dst);
// Transparent copy: pixels of `_attr_null_color` leave dst as it was.
void copy_page_char(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2);
void copy_page_cut(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2);
void copy_page_move(std::uint8_t src, std::uint8_t dst, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2, std::int16_t dx, std::int16_t dy);
void copy_page_horiz(std::uint8_t src, std::uint8_t dst, std::int16_t y1, std::int16_t y2);

void activity_page(std::uint8_t page);
// step + 1 interleaved passes of rows, each followed by a wait of milliseconds.
void activity_page_step(std::uint8_t page, std::uint8_t step, std::uint16_t milliseconds);

// VGA registers and the four 16000-byte buffers of planar video memory.
void write_mode(std::uint8_t mode);
void set_start_addr(std::uint16_t address);
void copy_buffer_to_buffer(std::uint8_t src, std::uint8_t dst);
void copy_buffer_to_page(std::uint8_t buffer, std::uint8_t page);
void copy_page_to_buffer(std::uint8_t page, std::uint8_t buffer);

}  // namespace tessera
