#pragma once
// The library's thin layer over the PC: video mode and display, the BIOS keyboard and the
// multi-key mode, millisecond waits, the clip window and drawing attributes that the drawing
// modules share, and byte-order helpers for big-endian file data.
#include <cstdint>

#include "platform/interrupts.h"

namespace tessera {

// Key codes: the character code when the key has one, otherwise its scan code x 256.
inline constexpr std::uint16_t kKeyEnter = 0x0D;
inline constexpr std::uint16_t kKeyEsc = 0x1B;
inline constexpr std::uint16_t kKeyLeft = 0x4B00;
inline constexpr std::uint16_t kKeyRight = 0x4D00;
inline constexpr std::uint16_t kKeyUp = 0x4800;
inline constexpr std::uint16_t kKeyDown = 0x5000;

// Multi-key mode: _key[scan] is 1 while that key is held down. Written only by new_key_vect.
extern std::uint8_t _key[128];
extern std::uint8_t _key_press;
extern std::uint8_t _multi_key_flag;
extern pc::InterruptHandler old_key_vect;

// Clip window, inclusive; the clipped drawings rely on 0 <= min <= max <= 319 (x), 199 (y).
extern std::int16_t _min_x;
extern std::int16_t _max_x;
extern std::int16_t _min_y;
extern std::int16_t _max_y;

// Drawing attributes.
extern std::uint8_t _attr_null_color;   // transparent colour, 255
extern std::uint8_t _attr_shade_color;  // shadow colour, 0
extern std::uint8_t _attr_back_color;   // fill uncovered by scrolling, 0

void set_mode(std::uint16_t mode);   // its low byte
void set_monitor(std::uint8_t off);  // 1 display off, 0 on

// Waits for a key, then takes every key typed ahead; returns the code of the last one.
std::uint16_t get_key();
// 0 at once when no key is waiting; otherwise as get_key.
std::uint16_t action_key();
void clear_key();

void set_multi_key();
void reset_multi_key();
void new_key_vect();  // the keyboard interrupt handler of the multi-key mode

void set_clip_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

void delay_program(std::uint16_t milliseconds);

std::uint16_t get_word(const std::uint8_t* bytes);   // big-endian
std::uint32_t get_dword(const std::uint8_t* bytes);  // big-endian
std::uint16_t xchg_hl(std::uint16_t value);
// Stores high x 256 + low as a little-endian word at address.
void char_to_int(std::uint8_t high, std::uint8_t low, std::uint8_t* address);
void int_to_char(std::uint16_t value, std::uint8_t* high, std::uint8_t* low);
void null_function();

}  // namespace tessera
