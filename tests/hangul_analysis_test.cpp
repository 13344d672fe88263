// Taking Johab strings apart and choosing the glyphs of a syllable.
#include <gtest/gtest.h>

#include <string>

#include "lib/hangul.h"
#include "lib/johab.h"
#include "tests/support/hangul_fonts.h"

namespace {

using namespace tessera;
using hangul_fixture::johab;

class Analysis : public ::testing::Test {
 protected:
  void SetUp() override {
    _han_font_1 = _hangul1;
    _han_font_2 = _hangul2;
    _han_font_3 = _hangul3;
  }
  // Analyses the first character of s; returns the bytes it stepped over.
  std::ptrdiff_t analyse(const std::string& s, std::uint8_t expected_kind) {
    text_ = s;
    _str_ptr = reinterpret_cast<const std::uint8_t*>(text_.c_str());
    EXPECT_EQ(analysis_str(), expected_kind);
    return _str_ptr - reinterpret_cast<const std::uint8_t*>(text_.c_str());
  }
  static long initial_offset() { return _han_font_1 - _hangul1; }
  static long vowel_offset() { return _han_font_2 - _hangul2; }
  static long final_offset() { return _han_font_3 - _hangul3; }

  std::string text_;
};

TEST_F(Analysis, OneByteCharacters) {
  EXPECT_EQ(analyse(" ", 0), 1);
  EXPECT_EQ(_eng, 0);
  EXPECT_EQ(analyse("A", 0), 1);
  EXPECT_EQ(_eng, 33);
  EXPECT_EQ(analyse("~", 0), 1);
  EXPECT_EQ(_eng, 94);
}

TEST_F(Analysis, Syllables) {
  // 각: ㄱ ㅏ ㄱ; initial group 3, vowel group 1, final glyph 0.
  EXPECT_EQ(analyse(JOHAB("각"), 1), 2);
  EXPECT_EQ(_han_1, 1);
  EXPECT_EQ(_han_2, 1);
  EXPECT_EQ(_han_3, 1);
  analysis_han_table();
  EXPECT_EQ(initial_offset(), 608 * 3);
  EXPECT_EQ(vowel_offset(), 672);
  EXPECT_EQ(final_offset(), 0);

  // 고: initial group 1, vowel glyph 8 of group 0; the final's address stays as it was.
  EXPECT_EQ(analyse(JOHAB("고"), 1), 2);
  EXPECT_EQ(_han_3, 0);
  analysis_han_table();
  EXPECT_EQ(initial_offset(), 608 * 1);
  EXPECT_EQ(vowel_offset(), 32 * 8);
  EXPECT_EQ(final_offset(), 0);
}

TEST_F(Analysis, LettersStandingAlone) {
  // ㅏ alone: no initial, the vowel of group 0.
  EXPECT_EQ(analyse(JOHAB("ㅏ"), 1), 2);
  EXPECT_EQ(_han_1, 0);
  EXPECT_EQ(_han_2, 1);
  EXPECT_EQ(_han_3, 0);
  analysis_han_table();
  EXPECT_EQ(vowel_offset(), 0);

  // ㄲ alone: no vowel to follow, the initial in group 0.
  _han_font_2 = _hangul2 + 64;
  EXPECT_EQ(analyse(JOHAB("ㄲ"), 1), 2);
  EXPECT_EQ(_han_2, 0);
  analysis_han_table();
  EXPECT_EQ(initial_offset(), 32 * 1);
  EXPECT_EQ(vowel_offset(), 64);

  // ㄳ alone: the final only.
  _han_font_1 = _hangul1 + 96;
  EXPECT_EQ(analyse(JOHAB("ㄳ"), 1), 2);
  EXPECT_EQ(_han_1, 0);
  EXPECT_EQ(_han_3, 3);
  analysis_han_table();
  EXPECT_EQ(initial_offset(), 96);
  EXPECT_EQ(final_offset(), 32 * 2);
}

// Every vowel, without and with a final: the initial's shape group and the vowel's glyph.
TEST_F(Analysis, ShapeGroupsOfEveryVowel) {
  struct Vowel {
    char32_t letter;
    unsigned code;  // Johab vowel code
    int group;
    int glyph;
  };
  const Vowel vowels[] = {
      {U'ㅏ', 3, 0, 0},   {U'ㅐ', 4, 0, 1},   {U'ㅑ', 5, 0, 2},   {U'ㅒ', 6, 0, 3},
      {U'ㅓ', 7, 0, 4},   {U'ㅔ', 10, 0, 5},  {U'ㅕ', 11, 0, 6},  {U'ㅖ', 12, 0, 7},
      {U'ㅗ', 13, 1, 8},  {U'ㅘ', 14, 2, 9},  {U'ㅙ', 15, 2, 10}, {U'ㅚ', 18, 2, 11},
      {U'ㅛ', 19, 1, 12}, {U'ㅜ', 20, 1, 13}, {U'ㅝ', 21, 2, 14}, {U'ㅞ', 22, 2, 15},
      {U'ㅟ', 23, 2, 16}, {U'ㅠ', 26, 1, 17}, {U'ㅡ', 27, 1, 18}, {U'ㅢ', 28, 2, 19},
      {U'ㅣ', 29, 0, 20},
  };
  for (const Vowel& v : vowels) {
    SCOPED_TRACE(v.code);
    ASSERT_EQ(johab_code(v.letter), 0x8401 | v.code << 5);
    analyse(johab(20, v.code, 1), 1);  // ㅎ and the vowel
    analysis_han_table();
    EXPECT_EQ(initial_offset(), 608 * v.group + 32 * 18);
    EXPECT_EQ(vowel_offset(), 32 * v.glyph);
    analyse(johab(20, v.code, 29), 1);  // with final ㅎ
    analysis_han_table();
    EXPECT_EQ(initial_offset(), 608 * (v.group + 3) + 32 * 18);
    EXPECT_EQ(vowel_offset(), 672 + 32 * v.glyph);
    EXPECT_EQ(final_offset(), 32 * 27);
  }
}

// Codes that no syllable has (symbol and Hanja areas, fields 0 or unassigned) choose nothing.
TEST_F(Analysis, CodesOutsideTheSyllablesChooseNoGlyph) {
  struct Case {
    const char* what;
    std::string code;
  };
  const Case cases[] = {
      {"initial field 0", johab(0, 3, 1)},
      {"initial beyond ㅎ", johab(21, 3, 1)},
      {"symbol area", "\xD9\x41"},
      {"Hanja area", "\xE0\x31"},
      {"last code", "\xFF\xFF"},
      {"vowel field 0", johab(2, 0, 1)},
      {"vowel field 1", johab(2, 1, 1)},
      {"unassigned vowel 8", johab(2, 8, 1)},
      {"unassigned vowel 17", johab(2, 17, 1)},
      {"unassigned vowel 25", johab(2, 25, 1)},
      {"vowel beyond ㅣ", johab(2, 30, 1)},
      {"final field 0", johab(2, 3, 0)},
      {"unassigned final 18", johab(2, 3, 18)},
      {"final beyond ㅎ", johab(2, 3, 30)},
  };
  for (const Case& c : cases) {
    analyse(c.code, 1);
    analysis_han_table();
    EXPECT_EQ(_han_font_1, _hangul1) << c.what;
    EXPECT_EQ(_han_font_2, _hangul2) << c.what;
    EXPECT_EQ(_han_font_3, _hangul3) << c.what;
  }
}

TEST_F(Analysis, NoAddressOutsideTheTablesWhateverTheBytes) {
  for (unsigned b0 = 0x80; b0 <= 0xFF; ++b0) {
    for (unsigned b1 = 1; b1 <= 0xFF; ++b1) {
      analyse(std::string{static_cast<char>(b0), static_cast<char>(b1)}, 1);
      analysis_han_table();
      ASSERT_TRUE(initial_offset() >= 0 && initial_offset() <= 3648 - 32) << b0 << " " << b1;
      ASSERT_TRUE(vowel_offset() >= 0 && vowel_offset() <= 1344 - 32) << b0 << " " << b1;
      ASSERT_TRUE(final_offset() >= 0 && final_offset() <= 896 - 32) << b0 << " " << b1;
    }
  }
}

// A lead byte cut off by the end of the string never steps over the terminating zero.
TEST_F(Analysis, LeadByteBeforeTheEnd) {
  EXPECT_EQ(analyse("\x88", 1), 1);
  EXPECT_EQ(*_str_ptr, 0);
  analysis_han_table();
  EXPECT_EQ(_han_font_1, _hangul1);
}

}  // namespace
