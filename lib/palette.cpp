#include "lib/palette.h"
namespace tessera {
std::uint8_t _palette[kPaletteBytes];
const std::uint8_t default_palette[kPaletteBytes] = {};
void wait_write_dac() {}
void set_palette(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}
void dp_palette() {}
void fix_palette() {}
void fix_palette_array(std::uint8_t*, std::uint8_t, std::uint16_t) {}
void change_palette(const std::uint8_t*) {}
void change_palette_part(const std::uint8_t*, std::uint8_t, std::uint16_t) {}
void recover_palette() {}
void all_palette(std::uint16_t) {}
void fade_out(std::uint8_t, std::uint8_t, std::uint16_t) {}
void fade_out_part(std::uint8_t, std::uint8_t, std::uint16_t, std::uint8_t, std::uint16_t) {}
void fade_out_step(std::uint8_t, std::uint8_t) {}
void fade_out_rgb(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint16_t) {}
void fade_in(std::uint8_t, std::uint8_t, std::uint16_t) {}
void fade_in_part(std::uint8_t, std::uint8_t, std::uint16_t, std::uint8_t, std::uint16_t) {}
void fade_in_step(std::uint8_t, std::uint8_t) {}
void fade_in_rgb(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint16_t) {}
void fade_change(const std::uint8_t*, const std::uint8_t*, std::uint8_t, std::uint16_t) {}
void fade_change_part(const std::uint8_t*, const std::uint8_t*, std::uint8_t, std::uint16_t,
                      std::uint8_t, std::uint16_t) {}
void fade_change_step(const std::uint8_t*, const std::uint8_t*, std::uint8_t) {}
void gray_palette(std::uint8_t, std::uint8_t*) {}
}  // namespace tessera
