/*
 * Wraps the BIOS and the interrupt hardware, and holds the state for held keys, clipping and
 * colours. Keys arrive by one of two paths: the BIOS buffer, which get_key and action_key read,
 * or, between set_multi_key and reset_multi_key, new_key_vect, which records them in `_key`. The
 * byte-order helpers touch no shared state.
 */
#include "lib/common.h"

#include "platform/bios.h"
#include "platform/keyboard.h"
#include "platform/ports.h"

namespace tessera {

std::uint8_t _key[128] = {};
std::uint8_t _key_press = 0;
std::uint8_t _multi_key_flag = 0;
pc::InterruptHandler old_key_vect = nullptr;

std::int16_t _min_x = 0;
std::int16_t _max_x = 319;
std::int16_t _min_y = 0;
std::int16_t _max_y = 199;

std::uint8_t _attr_null_color = 255;
std::uint8_t _attr_shade_color = 0;
std::uint8_t _attr_back_color = 0;

using pc::kEndOfInterrupt, pc::kKeyboardVector, pc::kPicCommandPort;

void set_mode(std::uint16_t mode) {
  pc::bios_set_video_mode(static_cast<std::uint8_t>(mode));
}

void set_monitor(std::uint8_t off) {
  pc::bios_display_off(off != 0);
}

std::uint16_t get_key() {
  std::uint16_t key;
  do {
    key = pc::bios_read_key();
  } while (pc::bios_key_waiting());
  const std::uint8_t character = static_cast<std::uint8_t>(key);
  if (character != 0) return character;
  return static_cast<std::uint16_t>(key & 0xFF00);
}

std::uint16_t action_key() {
  if (!pc::bios_key_waiting()) return 0;
  return get_key();
}

void clear_key() {
  const pc::InterruptState saved = pc::save_and_disable();
  // Tail equal to head means an empty buffer; with interrupts off, no key can move the tail
  // between the read and the write.
  pc::bda_write16(pc::bda::kKeyboardTail, pc::bda_read16(pc::bda::kKeyboardHead));
  pc::restore(saved);
}

void set_multi_key() {
  // Without this test a second call would save new_key_vect itself as the old handler, and
  // reset_multi_key could not restore the real one.
  if (_multi_key_flag != 0) return;
  old_key_vect = pc::getvect(kKeyboardVector);
  pc::setvect(kKeyboardVector, new_key_vect);
  _multi_key_flag = 1;
}

void reset_multi_key() {
  if (_multi_key_flag != 1) return;
  pc::setvect(kKeyboardVector, old_key_vect);
  _multi_key_flag = 0;
}

void new_key_vect() {
  pc::disable();
  const std::uint8_t b = pc::inportb(pc::kKeyboardDataPort);
  if ((b & pc::kBreakBit) == 0) {
    if (_key[b] == 0) {
      _key[b] = 1;
      ++_key_press;
    }
  } else {
    // The 0xE0 and 0xE1 prefixes read as releases of keys that are never down.
    const std::uint8_t c = b & ~pc::kBreakBit;
    // A key held since before the mode began is released with its entry at 0; skipping it keeps
    // `_key_press` from wrapping from 0 to 255.
    if (_key[c] == 1) {
      _key[c] = 0;
      --_key_press;
    }
  }
  pc::outportb(kPicCommandPort, kEndOfInterrupt);
  pc::enable();
}

void set_clip_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  _min_x = x1;
  _min_y = y1;
  _max_x = x2;
  _max_y = y2;
}

void delay_program(std::uint16_t milliseconds) {
  if (milliseconds == 0) return;
  pc::bios_wait(std::uint32_t{milliseconds} * 1000u);
}

std::uint16_t get_word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t get_dword(const std::uint8_t* bytes) {
  // Widened before shifting, as a first byte of 0x80 or more would reach an int's sign bit.
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::uint16_t xchg_hl(std::uint16_t value) {
  // 0x1234 gives 0x123400 | 0x12, and the cast keeps 0x3412.
  return static_cast<std::uint16_t>(value << 8 | value >> 8);
}

void char_to_int(std::uint8_t high, std::uint8_t low, std::uint8_t* address) {
  address[0] = low;
  address[1] = high;
}

void int_to_char(std::uint16_t value, std::uint8_t* high, std::uint8_t* low) {
  *high = static_cast<std::uint8_t>(value >> 8);
  *low = static_cast<std::uint8_t>(value);
}

void null_function() {}

}  // namespace tessera
