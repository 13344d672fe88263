#pragma once
#include "platform/requires_cxx20.h"
// Modal dialogs over the page `_page_number`, meant for the screen (page 0), the noise effect
// and small helpers.
//
// A dialog opens a window (lib/graph.h), draws its texts with a shadow (the Hangul font must be
// loaded), moves a highlight (colour 9) with the cursor keys of get_key, and on the confirming
// key closes the window, so the page shows exactly what it showed before. Left and Right choose,
// they do not toggle; the menu and the icon row do not wrap around at their ends.
//
// A dialog whose window cannot save the area under it (no memory) draws nothing, reads no key
// and returns at once: 0 from the yes/no dialogs, -1 from the menu and the icon row.
#include <cstdint>

namespace tessera {

// 1 = yes (the left answer), 0 = no. Starts on yes; Enter or Space confirms. The window is
// (80, 84) to (240, 115); its labels, in colour 14 from (87, 92), are "네" (yes) and "아니요"
// (no); the highlight is a 51 x 18 frame, from (88, 91) on yes and from (182, 91) on no.
std::uint8_t yes_or_no();
// 1 = yes, quit; 0 = no. Starts on no; only Enter confirms. The window is (64, 72) to
// (256, 127): the question "정말 종료하시겠습니까?" (quit now?) in colour 15 at (72, 80), the
// labels "네" (yes) and "아니요" (no) in colour 14 from (72, 102); the highlight is a 51 x 19
// frame, from (88, 101) on yes and from (183, 101) on no.
std::uint8_t reply_quit();
// A vertical menu of count items (Johab strings) in a centred window; Up and Down move, Enter or
// Space chooses. The chosen index, or -1 for Escape or a refused menu (more than 9 items, fewer
// than 1, or an item longer than 37 bytes: nothing drawn, no key read).
std::int16_t gen_menu(const char* const* items, std::int16_t count);
// A row of count image blocks of 16 x 16 pixels (larger ones overlap their neighbours), drawn
// transparent; Left and Right move, Enter or Space chooses. The chosen index, or -1 for Escape
// or a refused row (more than 14 icons, fewer than 1: nothing drawn, no key read).
std::int16_t select_icon(std::uint8_t* const* icons, std::int16_t count);
// The frame one pixel outside the 16 x 16 cell at (x, y).
void index_cursor(std::int16_t x, std::int16_t y, std::uint8_t colour);

// Black-and-white snow (colours 0 and 255) over the whole page, or over the clip window of it;
// one seed from the timer count per call, so calls at different times differ.
void tv_noise();
void tv_noise_clip();
// One step of the noise generator: advances the state and returns the pixel's colour (0 or 255).
std::uint8_t noise_next(std::uint16_t& state);

// Cuts the zero-terminated path right after its last backslash (DOS's separator): the directory
// part; a path without one is left unchanged.
void get_path(char* path);
// The decimal text of n (-32768 to 32767) in the module's buffer, valid until the next call.
char* str(std::int16_t n);

}  // namespace tessera
