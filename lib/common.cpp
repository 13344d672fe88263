#include "lib/common.h"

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

void set_mode(std::uint16_t) {}
void set_monitor(std::uint8_t) {}
std::uint16_t get_key() {
  return 0;
}
std::uint16_t action_key() {
  return 0;
}
void clear_key() {}
void set_multi_key() {}
void reset_multi_key() {}
void new_key_vect() {}
void set_clip_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  _min_x = x1;
  _min_y = y1;
  _max_x = x2;
  _max_y = y2;
}
void delay_program(std::uint16_t) {}
std::uint16_t get_word(const std::uint8_t* b) {
  return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}
std::uint32_t get_dword(const std::uint8_t* b) {
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}
std::uint16_t xchg_hl(std::uint16_t v) {
  return static_cast<std::uint16_t>(v << 8 | v >> 8);
}
void char_to_int(std::uint8_t high, std::uint8_t low, std::uint8_t* a) {
  a[0] = low;
  a[1] = high;
}
void int_to_char(std::uint16_t v, std::uint8_t* high, std::uint8_t* low) {
  *high = static_cast<std::uint8_t>(v >> 8);
  *low = static_cast<std::uint8_t>(v);
}
void null_function() {}

}  // namespace tessera
