#pragma once
// Modal dialogs over the page `_page_number` (each puts back what was under it), the noise effect
// and small helpers.
#include <cstdint>

namespace tessera {

// A dialog whose window cannot save the area under it (no memory) draws nothing, reads no key and
// returns at once: 0 from the yes/no dialogs, -1 from the menu and the icon row.

// 1 = yes (the left answer), 0 = no. Starts on yes; Enter or Space confirms.
std::uint8_t yes_or_no();
// 1 = yes, quit; 0 = no. Starts on no; only Enter confirms.
std::uint8_t reply_quit();
// A vertical menu of count items; the chosen index, or -1 for Escape or a refused menu
// (more than 9 items, fewer than 1, or an item longer than 37 bytes).
std::int16_t gen_menu(const char* const* items, std::int16_t count);
// A row of count image blocks; the chosen index, or -1 for Escape or a refused row
// (more than 14 icons, fewer than 1).
std::int16_t select_icon(std::uint8_t* const* icons, std::int16_t count);
// The frame one pixel outside the 16 x 16 cell at (x, y).
void index_cursor(std::int16_t x, std::int16_t y, std::uint8_t colour);

// Black-and-white snow over the whole page, or over the clip window of it; one seed from the
// timer count per call.
void tv_noise();
void tv_noise_clip();
// One step of the noise generator: advances the state and returns the pixel's colour (0 or 255).
std::uint8_t noise_next(std::uint16_t& state);

// Cuts the path right after its last backslash; a path without one is left unchanged.
void get_path(char* path);
// The decimal text of n in the module's buffer, valid until the next call.
char* str(std::int16_t n);

}  // namespace tessera
