#include "lib/util.h"

namespace tessera {

std::uint8_t yes_or_no() {
  return 1;
}
std::uint8_t reply_quit() {
  return 0;
}
std::int16_t gen_menu(const char* const*, std::int16_t) {
  return -1;
}
std::int16_t select_icon(std::uint8_t* const*, std::int16_t) {
  return -1;
}
void index_cursor(std::int16_t, std::int16_t, std::uint8_t) {}
void tv_noise() {}
void tv_noise_clip() {}
std::uint8_t noise_next(std::uint16_t& state) {
  state = static_cast<std::uint16_t>(state + 0x4321);
  return 0;
}
void get_path(char*) {}

namespace {
char number_text[18];
}

char* str(std::int16_t) {
  number_text[0] = '0';
  number_text[1] = 0;
  return number_text;
}

}  // namespace tessera
