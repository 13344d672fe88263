#include "lib/image.h"

namespace tessera {

std::uint16_t image_width(const std::uint8_t* b) {
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
std::uint16_t image_height(const std::uint8_t* b) {
  return static_cast<std::uint16_t>(b[2] | b[3] << 8);
}
void get_image(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t**) {}
void copy_put(std::int16_t, std::int16_t, const std::uint8_t*) {}
void put_image(std::int16_t, std::int16_t, const std::uint8_t*, std::uint8_t) {}
void image_scale(std::int16_t, std::int16_t, const std::uint8_t*, std::uint16_t, std::uint16_t) {}
void stencil_put(std::int16_t, std::int16_t, const std::uint8_t*, std::uint8_t) {}
void stencil_put_opp(std::int16_t, std::int16_t, const std::uint8_t*, std::uint8_t) {}
void char_put(std::int16_t, std::int16_t, const std::uint8_t*) {}
void char_put_cut(std::int16_t, std::int16_t, const std::uint8_t*, std::int16_t, std::int16_t,
                  std::int16_t, std::int16_t) {}
void char_put_shade(std::int16_t, std::int16_t, const std::uint8_t*) {}
void copy_put_clip_y(std::int16_t, std::int16_t, const std::uint8_t*) {}
void copy_put_clip_x(std::int16_t, std::int16_t, const std::uint8_t*) {}
void copy_put_clip(std::int16_t, std::int16_t, const std::uint8_t*) {}
void char_put_clip_y(std::int16_t, std::int16_t, const std::uint8_t*) {}
void char_put_clip_x(std::int16_t, std::int16_t, const std::uint8_t*) {}
void char_put_clip(std::int16_t, std::int16_t, const std::uint8_t*) {}
void char_put_shade_clip(std::int16_t, std::int16_t, const std::uint8_t*) {}
std::uint8_t load_image_file(const char*, std::uint8_t**, std::uint16_t) {
  return 1;
}
std::uint8_t load_icon_file(const char*, std::uint8_t**, std::uint16_t, std::uint16_t) {
  return 1;
}
void clear_icon_array(std::uint8_t**, std::uint16_t) {}

}  // namespace tessera
