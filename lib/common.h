#pragma once
#include "platform/requires_cxx20.h"
// The library's thin layer over the PC: video mode and display, the BIOS keyboard and the
// multi-key mode, millisecond waits, the clip window and drawing attributes that the drawing
// modules share, and byte-order helpers for big-endian file data.
//
// No call here reports an error. Times are milliseconds of machine time; coordinates are
// signed 16-bit pixels of the 320 x 200 page.
#include <cstdint>

#include "platform/interrupts.h"

namespace tessera {

// Key codes as get_key and action_key return them: the key's character code when it has one
// (1 to 255, high byte 0), otherwise its scan code x 256 (low byte 0). So Enter is 0x0D, not
// 0x1C0D; the keypad's 4 is 0x4B00 with Num Lock off and the digit 0x34 with it on.
inline constexpr std::uint16_t kKeyEnter = 0x0D;
inline constexpr std::uint16_t kKeyEsc = 0x1B;
inline constexpr std::uint16_t kKeyLeft = 0x4B00;
inline constexpr std::uint16_t kKeyRight = 0x4D00;
inline constexpr std::uint16_t kKeyUp = 0x4800;
inline constexpr std::uint16_t kKeyDown = 0x5000;

// Multi-key mode: _key[scan] is 1 while the key of that set-1 scan code (0 to 127) is held
// down, `_key_press` counts the keys held, `_multi_key_flag` is 1 while the mode is on and
// old_key_vect keeps the keyboard handler it replaced. Written only by new_key_vect, from the
// keyboard interrupt; each is one byte, so a reader always sees a whole value. The grey keys
// mark the same entries as their keypad twins (Left and keypad 4 are both 0x4B).
extern std::uint8_t _key[128];
extern std::uint8_t _key_press;
extern std::uint8_t _multi_key_flag;
extern pc::InterruptHandler old_key_vect;

// Clip window, inclusive, by default the whole page (0, 0) to (319, 199). Only the clipped
// sprite drawings (lib/image.h) and tv_noise_clip look at it; they rely on
// 0 <= `_min_x` <= `_max_x` <= 319 and 0 <= `_min_y` <= `_max_y` <= 199.
extern std::int16_t _min_x;
extern std::int16_t _max_x;
extern std::int16_t _min_y;
extern std::int16_t _max_y;

// Drawing attributes: the colour indices other modules read.
extern std::uint8_t _attr_null_color;   // transparent colour, 255: transparent copies skip it
extern std::uint8_t _attr_shade_color;  // shadow colour, 0: sprite silhouettes, text shadows
extern std::uint8_t _attr_back_color;   // fill of what scrolling uncovers, 0

// The video mode through the BIOS, its low byte: 0x13 (320 x 200, 256 colours) or 3 (text).
// Setting a mode clears video memory and loads the BIOS's colours.
void set_mode(std::uint16_t mode);
// 1 (any value but 0) turns the display off: it shows black while video memory and the colour
// table stay writable. 0 turns it on again.
void set_monitor(std::uint8_t off);

// Waits for a key (machine time moves meanwhile), then takes every key typed ahead; returns the
// key code of the last one, so keys typed ahead are dropped. Sees no key while the multi-key
// mode is on: do not wait for one then.
std::uint16_t get_key();
// 0 at once when no key is waiting; otherwise as get_key.
std::uint16_t action_key();
// Drops every key waiting in the BIOS buffer.
void clear_key();

// Multi-key mode on: new_key_vect on the keyboard interrupt (vector 9), which keeps `_key` and
// passes nothing to the BIOS, so no key reaches get_key until reset_multi_key. A second call
// while it is on does nothing, as does reset_multi_key while it is off. Turn it off before the
// program ends.
void set_multi_key();
void reset_multi_key();
// The keyboard interrupt handler of the multi-key mode: a make code marks its key down (a
// repeat changes nothing), a break code (bit 7) marks it up; the prefixes 0xE0 and 0xE1 read as
// breaks of keys that are never down and change nothing. Sends end-of-interrupt itself.
void new_key_vect();

// `_min_x` = x1, `_min_y` = y1, `_max_x` = x2, `_max_y` = y2, unchecked: keep to the ranges
// above.
void set_clip_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// Waits that many milliseconds (0 to 65535) of machine time through the BIOS wait; timer
// interrupts are delivered meanwhile. 0 returns at once.
void delay_program(std::uint16_t milliseconds);

// Byte order. get_word and get_dword read 2 and 4 bytes big-endian, as music files store them;
// xchg_hl swaps the two bytes of a word.
std::uint16_t get_word(const std::uint8_t* bytes);
std::uint32_t get_dword(const std::uint8_t* bytes);
std::uint16_t xchg_hl(std::uint16_t value);
// Stores high x 256 + low as a little-endian word at address (2 bytes).
void char_to_int(std::uint8_t high, std::uint8_t low, std::uint8_t* address);
// The high and low bytes of value into *high and *low.
void int_to_char(std::uint16_t value, std::uint8_t* high, std::uint8_t* low);
// Does nothing: an empty routine where one is wanted.
void null_function();

}  // namespace tessera
