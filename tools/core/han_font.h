#pragma once
// The Hangul component font: 6 groups of 19 initial consonants, 2 groups of 21 vowels and
// 28 final consonants, each 16 x 16, and the composed drawing of a syllable from them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "tools/core/unifont.h"

namespace tools {

inline constexpr int kSyllables = 11172;
inline constexpr std::size_t kHanFontBytes = 5888;

struct HanFont {
  Glyph initial[6][19];
  Glyph vowel[2][21];
  Glyph final[28];  // glyph 16 stands for the unassigned Johab code and is never drawn
};

// A syllable's parts in Unicode order: initial 0..18, vowel 0..20, final 0..27 (0 = none).
struct Parts {
  int initial, vowel, final;
};
Parts syllable_parts(int syllable);  // syllable = code point - 0xAC00

int initial_group(int vowel, bool has_final);  // 0..5
int vowel_group(bool has_final);               // 0..1
int final_glyph(int final);                    // 1..27 -> glyph 0..27, skipping 16

// The library's drawing: the present components laid over each other.
Glyph compose(const HanFont& font, int syllable);

std::array<std::uint8_t, kHanFontBytes> han_font_bytes(const HanFont& font);
// Reads a font file's bytes; false when fewer than 5888 bytes are given.
bool han_font_from_bytes(const std::uint8_t* data, std::size_t size, HanFont& font);

// 16 x 16 glyph to and from its 32 bytes (two bytes a row, left half first).
void glyph_to_bytes(const Glyph& g, std::uint8_t* out);
Glyph glyph_from_bytes(const std::uint8_t* in);

}  // namespace tools
