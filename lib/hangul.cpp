#include "lib/hangul.h"

namespace tessera {

std::uint8_t _hangul1[kHangul1Bytes] = {};
std::uint8_t _hangul2[kHangul2Bytes] = {};
std::uint8_t _hangul3[kHangul3Bytes] = {};
std::uint8_t _english[kEnglishBytes] = {};
std::uint8_t _special[kSpecialBytes] = {};

const char* const han_font_names[3] = {"HAN_G16.FNT", "HAN_M16.FNT", "HAN_P16.FNT"};
const char* const eng_font_names[4] = {"ENG_G16.FNT", "ENG_M16.FNT", "ENG_I16.FNT", "ENG_O16.FNT"};

const std::uint8_t* _str_ptr = nullptr;
std::int8_t _han_1 = 0;
std::int8_t _han_2 = 0;
std::int8_t _han_3 = 0;
std::int8_t _eng = 0;
const std::uint8_t* _han_font_1 = _hangul1;
const std::uint8_t* _han_font_2 = _hangul2;
const std::uint8_t* _han_font_3 = _hangul3;

const std::uint8_t vowel_glyph_table[27] = {0, 1,  2,  3,  4,  0,  0,  5, 6, 7,  8,  9,  10, 0,
                                            0, 11, 12, 13, 14, 15, 16, 0, 0, 17, 18, 19, 20};
const std::uint8_t initial_variant_table[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 0,
                                                0, 2, 1, 1, 2, 2, 2, 0, 0, 1, 1, 2, 0};

std::uint8_t read_font(std::uint16_t, std::uint16_t, const char*) {
  return kFontNoHangul;
}
std::uint8_t read_font_user_han(const char*) {
  return 1;
}
std::uint8_t read_font_user_eng(const char*) {
  return 1;
}

std::uint8_t analysis_str() {
  return 0;
}
void analysis_han_table() {}

void put_fnt(std::int16_t, std::int16_t, const std::uint8_t*, std::uint16_t) {}
void put_han_fnt(std::int16_t, std::int16_t, const std::uint8_t*, std::uint16_t) {}
void put_fnt_multi(std::int16_t, std::int16_t, const std::uint8_t*, std::uint16_t) {}
void put_han_fnt_multi(std::int16_t, std::int16_t, const std::uint8_t*, std::uint16_t) {}

void make_str(std::int16_t, std::int16_t, const char*, std::uint16_t, std::uint16_t) {}
void make_str_double(std::int16_t, std::int16_t, const char*, std::uint16_t, std::uint16_t,
                     std::uint8_t) {}
void make_str_multi(std::int16_t, std::int16_t, const char*, std::uint16_t, std::uint16_t) {}

}  // namespace tessera
