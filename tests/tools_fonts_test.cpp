/*
 * Checks the font tools from parsed hex glyphs, through syllables composed of components and the
 * derived faces, to the lengths of the built font files. A glyph row is a 16-bit word with its
 * leftmost pixel in the top bit, so an 8-pixel glyph lies in the high byte. Expected glyphs are
 * drawn as text or read from a font whose components are told apart by a single pixel. The last
 * tests need the Unifont hex file and the built data directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "tools/core/faces.h"
#include "tools/core/han_font.h"
#include "tools/core/unifont.h"

namespace tools {
namespace {

// Column c of a string becomes bit 0x8000 >> c, so a '#' in column 3 gives 0x1000. Art may have at
// most 16 rows and 16 columns.
Glyph from_art(const std::vector<std::string>& art, int width = 16) {
  Glyph g;
  g.width = width;
  for (std::size_t r = 0; r < art.size(); ++r)
    for (std::size_t c = 0; c < art[r].size(); ++c)
      if (art[r][c] == '#') g.rows[r] |= 0x8000 >> c;
  return g;
}

TEST(HexFont, ReadsNarrowAndWideGlyphs) {
  HexFont font;
  std::string error;
  ASSERT_TRUE(
      parse_hex("# comment\n0041:0000000018242442427E424242420000\n"
                "AC00:00000000001000101F9000900090009E01100110021004101810001000100000\n",
                font, error))
      << error;
  ASSERT_EQ(font.size(), 2u);
  EXPECT_EQ(font['A'].width, 8);
  // Two digits make a narrow row: the fifth pair, 18, is stored as 0x1800. A wide row takes four
  // digits, unshifted.
  EXPECT_EQ(font['A'].rows[4], 0x1800);
  EXPECT_EQ(font[0xAC00].width, 16);
  EXPECT_EQ(font[0xAC00].rows[4], 0x1F90);
}

TEST(HexFont, MalformedLinesAreRefusedWithTheirNumber) {
  // In turn: too few digits, no colon, a bad digit in the code, a bad digit in the bitmap.
  for (const char* text :
       {"0041:00\n", "0041 0000000018242442427E424242420000\n",
        "00G1:0000000018242442427E424242420000\n", "0041:000000001824244242ZE424242420000\n"}) {
    HexFont font;
    std::string error;
    // The valid line in front shows that the number reported is that of the bad line, counted from
    // 1.
    EXPECT_FALSE(
        parse_hex(std::string("0020:00000000000000000000000000000000\n") + text, font, error))
        << text;
    EXPECT_EQ(error, "line 2: not a glyph line") << text;
  }
}

// A font in which every component is one pixel of its own tells which components compose.
HanFont numbered_font() {
  HanFont f;
  int n = 0;
  auto mark = [&n](Glyph& g) {
    // Component n gets row n / 16, column n % 16. The 6 x 19 initials, 2 x 21 vowels and 28 finals
    // make 184, within the 256 pixels; initial[2][5] is n = 43, so row 2 holds 0x0010.
    g.rows[n / 16] = static_cast<std::uint16_t>(0x8000 >> (n % 16));
    ++n;
  };
  for (auto& group : f.initial)
    for (auto& g : group) mark(g);
  for (auto& group : f.vowel)
    for (auto& g : group) mark(g);
  for (auto& g : f.final) mark(g);
  return f;
}

struct CompositionCase {
  char32_t syllable;
  int initial_group, initial, vowel_group, vowel, final;  // final -1: none
};

// "U_AC01": the syllable's code point, readable in the test's name.
std::string syllable_name(const CompositionCase& c) {
  // GoogleTest allows only ASCII letters, digits and underscores in these names, so the syllable
  // itself cannot serve.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name = "U_";
  for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[c.syllable >> shift & 15];
  return name;
}
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// struct's raw bytes.
void PrintTo(const CompositionCase& c, std::ostream* os) {
  *os << syllable_name(c);
}

class ComposedSyllable : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(ComposedSyllable, TakesTheComponentsOfItsShapeGroups) {
  const HanFont f = numbered_font();
  const CompositionCase& c = GetParam();
  Glyph want;
  auto add = [&want](const Glyph& g) {
    // No two components share a pixel, so a wrong, missing or extra one changes the union.
    for (int r = 0; r < 16; ++r) want.rows[r] |= g.rows[r];
  };
  add(f.initial[c.initial_group][c.initial]);
  add(f.vowel[c.vowel_group][c.vowel]);
  if (c.final >= 0) add(f.final[c.final]);
  EXPECT_EQ(compose(f, static_cast<int>(c.syllable - 0xAC00)), want);
}

// Finals skip a glyph: with t = (syllable - 0xAC00) % 28, t = 1 in 각 is glyph 0 and t = 10 in 삶 is
// glyph 9, but t = 17 in 밥 is glyph 17 and t = 27 in 힣 is glyph 27.
INSTANTIATE_TEST_SUITE_P(
    Groups, ComposedSyllable,
    ::testing::Values(CompositionCase{U'각', 3, 0, 1, 0, 0},   // final: group + 3, vowel group 1
                      CompositionCase{U'고', 1, 0, 0, 8, -1},  // vowel below
                      CompositionCase{U'과', 2, 0, 0, 9, -1},  // compound vowel
                      CompositionCase{U'의', 2, 11, 0, 19, -1},
                      CompositionCase{U'힣', 3, 18, 1, 20, 27},
                      CompositionCase{U'궁', 4, 0, 1, 13, 21},  // ㅇ after the unassigned glyph 16
                      CompositionCase{U'밥', 3, 7, 1, 0, 17},
                      CompositionCase{U'삶', 3, 9, 1, 0, 9}),
    [](const ::testing::TestParamInfo<CompositionCase>& info) {
      return syllable_name(info.param);
    });

TEST(HanFontFile, BytesRoundTripInTheFileLayout) {
  const HanFont f = numbered_font();
  const auto bytes = han_font_bytes(f);
  // Group v of the initials begins at byte 608 v, the vowels at 3648, the finals at 4992.
  EXPECT_EQ(bytes[608 * 1], 0x00);
  // A glyph takes 32 bytes, hence 19 x 32 = 608 for a group of initials and 21 x 32 = 672 for one
  // of vowels; this glyph starts at byte 1376.
  EXPECT_EQ(glyph_from_bytes(&bytes[608 * 2 + 32 * 5]), f.initial[2][5]);
  EXPECT_EQ(glyph_from_bytes(&bytes[3648 + 672 + 32 * 3]), f.vowel[1][3]);
  EXPECT_EQ(glyph_from_bytes(&bytes[4992 + 32 * 27]), f.final[27]);
  HanFont back;
  ASSERT_TRUE(han_font_from_bytes(bytes.data(), bytes.size(), back));
  EXPECT_EQ(han_font_bytes(back), bytes);
  // A buffer one byte short is refused.
  EXPECT_FALSE(han_font_from_bytes(bytes.data(), bytes.size() - 1, back));
}

TEST(Faces, BoldWidensStrokesButKeepsNarrowGapsOpen) {
  // The stroke at column 4 does not grow into column 5, which would close the one-pixel gap before
  // column 6; the stroke at column 6 does grow.
  const Glyph g = from_art({"#...#.#.", "########"}, 8);
  EXPECT_EQ(bold(g), from_art({"##..#.##", "########"}, 8));
}

TEST(Faces, ItalicLeansAndStaysInItsCell) {
  // Both rows hold 0x8100. The cell ends at bit 0x0100, so a pixel shifted right past it must be
  // dropped although the 16-bit word has room for it.
  Glyph g = from_art({"#......#"}, 8);
  g.rows[15] = g.rows[0];
  const Glyph i = italic(g);
  EXPECT_EQ(i.rows[0], 0x4000);   // right one, the right edge pixel falls off the cell
  EXPECT_EQ(i.rows[15], 0x0200);  // left one, the left edge pixel falls off
}

// The ink itself is cleared and its eight neighbours, diagonals included, are set.
TEST(Faces, OutlineSurroundsTheInk) {
  const Glyph g = from_art({"........", "...#....", "........"}, 8);
  EXPECT_EQ(outline(g), from_art({"..###...", "..#.#...", "..###..."}, 8));
}

TEST(Faces, SpecialSymbolsAreSevenDistinctGlyphs) {
  const auto bytes = special_bytes();
  std::set<std::string> seen;
  for (int n = 0; n < 7; ++n) {
    const Glyph g = glyph_from_bytes(&bytes[32 * n]);
    // Keeps a blank or nearly blank symbol from passing as merely distinct.
    EXPECT_GT(popcount(g), 20) << n;
    seen.emplace(bytes.begin() + 32 * n, bytes.begin() + 32 * (n + 1));
  }
  EXPECT_EQ(seen.size(), 7u);
}

TEST(Faces, EnglishGlyphsAreCodes21To7E) {
  HexFont font;
  std::string error;
  ASSERT_TRUE(load_hex(RC_UNIFONT_HEX, font, error)) << error;
  std::array<Glyph, 94> english;
  ASSERT_TRUE(english_glyphs(font, english, error)) << error;
  const auto bytes = english_bytes(english, nullptr);
  // The file keeps one byte a row, the high byte of the glyph's word. 'A' starts at byte (0x41 -
  // 0x21) * 16 = 512.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(bytes[('A' - 0x21) * 16 + r], font['A'].rows[r] >> 8);
  // Every face keeps the letters apart.
  for (Transform t : {Transform{nullptr}, Transform{bold}, Transform{italic}, Transform{outline}}) {
    const auto face = english_bytes(english, t);
    std::set<std::string> seen;
    for (int n = 0; n < 94; ++n) seen.emplace(face.begin() + 16 * n, face.begin() + 16 * (n + 1));
    EXPECT_EQ(seen.size(), 94u);
  }
  // '~' is code 126, the last one needed, so the search must reach the end of the range to miss
  // it.
  font.erase('~');
  EXPECT_FALSE(english_glyphs(font, english, error));
  EXPECT_EQ(error, "no 8 x 16 glyph for character 126");
}

TEST(BuiltFonts, HaveTheirFilesLengths) {
  const std::string dir = std::string(RC_BINARY_DIR) + "/data/";
  // The lengths follow from the layouts: 184 x 32 = 5888, 94 x 16 = 1504 and 7 x 32 = 224.
  const std::pair<const char*, std::streamoff> files[] = {
      {"HAN_G16.FNT", 5888}, {"HAN_M16.FNT", 5888}, {"HAN_P16.FNT", 5888}, {"ENG_G16.FNT", 1504},
      {"ENG_M16.FNT", 1504}, {"ENG_I16.FNT", 1504}, {"ENG_O16.FNT", 1504}, {"SPECIAL.FNT", 224}};
  std::ifstream probe(dir + "HAN_G16.FNT");
  ASSERT_TRUE(probe) << "the data files are not built in " << dir;
  for (const auto& [name, size] : files) {
    // Opened at its end, so the read position is the file's length.
    std::ifstream in(dir + name, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in) << name;
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), size) << name;
  }
}

}  // namespace
}  // namespace tools
