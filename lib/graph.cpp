#include "lib/graph.h"
namespace tessera {
void clear_screen(std::uint8_t) {}
void put_pixel(std::int16_t, std::int16_t, std::uint8_t) {}
std::uint8_t get_pixel(std::int16_t, std::int16_t) {
  return 0;
}
void line_horiz(std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void line_vert(std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void line_cross(std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void line(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void box(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void box_xor(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void bar(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void bar_xor(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void bar_shade(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
std::uint8_t load_picture(const char*, std::uint8_t) {
  return 0;
}
void decode_picture(const std::uint8_t*, std::uint8_t) {}
std::uint16_t incode_picture(std::uint8_t**, std::uint8_t) {
  return 0;
}
std::uint8_t pic_data_load(const char*) {
  return 0;
}
std::size_t decode_stream(const std::uint8_t*, std::size_t, std::uint8_t*) {
  return 0;
}
std::uint16_t incode_stream(const std::uint8_t*, std::uint8_t*) {
  return 0;
}
std::size_t decode_pcx_stream(const std::uint8_t*, std::size_t, std::uint8_t*) {
  return 0;
}
std::uint8_t draw_window(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {
  return 0;
}
std::uint8_t open_window(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t**) {
  return 0;
}
void close_window(std::int16_t, std::int16_t, std::uint8_t*) {}
std::uint8_t center_window(std::int16_t*, std::int16_t*, std::uint8_t**, std::int16_t,
                           std::int16_t) {
  return 0;
}
}  // namespace tessera
