/*
 * Splits a syllable number into its letters, picks for each letter the shape that suits its
 * neighbours, and ORs the chosen bitmaps into one drawing. The fitting in han_fit.cpp uses the
 * same group and glyph rules, so a change to them alters both what is drawn and what is fitted.
 * The byte functions store initials, then vowels, then finals, and writer and reader must walk
 * them in the same order.
 */
#include "tools/core/han_font.h"

namespace tools {
namespace {

// Initial shape group by vowel (Unicode order), without a final consonant.
constexpr int kInitialGroupByVowel[21] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2,
                                          2, 1, 1, 2, 2, 2, 1, 1, 2, 0};

}  // namespace

Parts syllable_parts(int syllable) {
  // U+D55C is syllable 10588: 10588 / 588 gives initial 18, 378 % 21 gives vowel 0 and 10588 % 28
  // gives final 4.
  return {syllable / (21 * 28), syllable / 28 % 21, syllable % 28};
}

int initial_group(int vowel, bool has_final) {
  return kInitialGroupByVowel[vowel] + (has_final ? 3 : 0);
}

int vowel_group(bool has_final) {
  return has_final ? 1 : 0;
}

int final_glyph(int final) {
  // Final 16 gives glyph 15 and final 17 gives glyph 17; 0 would give -1, so callers test for a
  // final first.
  return final <= 16 ? final - 1 : final;
}

Glyph compose(const HanFont& font, int syllable) {
  const Parts p = syllable_parts(syllable);
  const bool f = p.final != 0;
  const Glyph& a = font.initial[initial_group(p.vowel, f)][p.initial];
  const Glyph& b = font.vowel[vowel_group(f)][p.vowel];
  Glyph g;
  for (int r = 0; r < 16; ++r) g.rows[r] = a.rows[r] | b.rows[r];
  if (f) {
    const Glyph& c = font.final[final_glyph(p.final)];
    for (int r = 0; r < 16; ++r) g.rows[r] |= c.rows[r];
  }
  return g;
}

void glyph_to_bytes(const Glyph& g, std::uint8_t* out) {
  for (int r = 0; r < 16; ++r) {
    out[2 * r] = static_cast<std::uint8_t>(g.rows[r] >> 8);
    out[2 * r + 1] = static_cast<std::uint8_t>(g.rows[r]);
  }
}

Glyph glyph_from_bytes(const std::uint8_t* in) {
  Glyph g;
  for (int r = 0; r < 16; ++r)
    g.rows[r] = static_cast<std::uint16_t>(in[2 * r] << 8 | in[2 * r + 1]);
  return g;
}

std::array<std::uint8_t, kHanFontBytes> han_font_bytes(const HanFont& font) {
  std::array<std::uint8_t, kHanFontBytes> out{};
  std::uint8_t* p = out.data();
  for (auto& group : font.initial)
    for (auto& g : group) glyph_to_bytes(g, p), p += 32;
  for (auto& group : font.vowel)
    for (auto& g : group) glyph_to_bytes(g, p), p += 32;
  for (auto& g : font.final) glyph_to_bytes(g, p), p += 32;
  return out;
}

bool han_font_from_bytes(const std::uint8_t* data, std::size_t size, HanFont& font) {
  // Checked before anything is stored, so a short input leaves font as it was; bytes past the last
  // glyph are ignored.
  if (size < kHanFontBytes) return false;
  const std::uint8_t* p = data;
  for (auto& group : font.initial)
    for (auto& g : group) g = glyph_from_bytes(p), p += 32;
  for (auto& group : font.vowel)
    for (auto& g : group) g = glyph_from_bytes(p), p += 32;
  for (auto& g : font.final) g = glyph_from_bytes(p), p += 32;
  return true;
}

}  // namespace tools
