/*
 * Derives bold, italic and outline faces from regular glyphs by shifting and masking rows of bits,
 * and packs the English and special glyphs into the byte layout of the font files. A row is 16
 * bits with the leftmost pixel in the highest bit, so a right shift moves ink right. The
 * transforms share one signature, which lets transformed and english_bytes apply whichever they
 * are given.
 */
#include "tools/core/faces.h"

namespace tools {
namespace {

// Keeps the leftmost width bits: 8 gives 0xFF00 and 16 gives 0xFFFF. A width above 16 would make
// the shift count negative.
std::uint16_t width_mask(int width) {
  return static_cast<std::uint16_t>(0xFFFF << (16 - width));
}

// Positive moves right, negative left. The cast drops a bit pushed past the left edge, while the
// right edge of a narrow glyph is left to width_mask.
std::uint16_t shifted(std::uint16_t row, int by) {
  return static_cast<std::uint16_t>(by >= 0 ? row >> by : row << -by);
}

// 16 x 16 symbols, '#' ink.
const char* const kSpecial[7][16] = {
    {"................", "................", "...####..####...", "..######.#####..",
     ".##############.", ".##############.", ".##############.", ".##############.",
     "..############..", "...##########...", "....########....", ".....######.....",
     "......####......", ".......##.......", "................", "................"},
    {"................", ".......##.......", ".......##.......", "......####......",
     "......####......", ".##############.", "..############..", "...##########...",
     "....########....", "....########....", "...####..####...", "...###....###...",
     "..###......###..", "..#..........#..", "................", "................"},
    {"................", ".........####...", ".........#####..", ".........#..###.",
     ".........#...##.", ".........#....#.", ".........#......", ".........#......",
     ".........#......", ".........#......", "....######......", "...#######......",
     "..########......", "..#######.......", "...#####........", "................"},
    {"................", "................", ".........#......", ".........##.....",
     ".........###....", ".........####...", ".############...", ".#############..",
     ".#############..", ".############...", ".........####...", ".........###....",
     ".........##.....", ".........#......", "................", "................"},
    {"................", "................", "......#.........", ".....##.........",
     "....###.........", "...####.........", "...############.", "..#############.",
     "..#############.", "...############.", "...####.........", "....###.........",
     ".....##.........", "......#.........", "................", "................"},
    {"................", ".....######.....", "...##########...", "..############..",
     ".##############.", ".##############.", "################", "################",
     "################", "################", ".##############.", ".##############.",
     "..############..", "...##########...", ".....######.....", "................"},
    {"................", ".......##.......", "......####......", ".....######.....",
     "....########....", "...##########...", "..############..", ".##############.",
     ".##############.", "..############..", "...##########...", "....########....",
     ".....######.....", "......####......", ".......##.......", "................"},
};

}  // namespace

// Works on each row alone, so strokes thicken sideways but not downwards. For example, #..#
// becomes ##.#, while #.# stays as it is because filling its gap would join the strokes.
Glyph bold(const Glyph& g) {
  Glyph out = g;
  for (int r = 0; r < 16; ++r) {
    const std::uint16_t row = g.rows[r];
    // A pixel spreads right only when the pixel after next is blank, so close strokes stay apart.
    out.rows[r] = row | (shifted(row, 1) & ~shifted(row, -1) & ~row);
    // In a glyph 8 wide, ink in column 7 spreads to column 8, and the mask removes it.
    out.rows[r] = static_cast<std::uint16_t>(out.rows[r] & width_mask(g.width));
  }
  return out;
}

Glyph italic(const Glyph& g) {
  Glyph out = g;
  for (int r = 0; r < 16; ++r) {
    // Rows 0 to 5 lean right, 6 to 10 stay and 11 to 15 lean left. Ink already in the column at
    // the edge it moves towards is lost.
    const int by = r <= 5 ? 1 : r <= 10 ? 0 : -1;
    out.rows[r] = static_cast<std::uint16_t>(shifted(g.rows[r], by) & width_mask(g.width));
  }
  return out;
}

// Spreads the ink to all eight neighbours, then takes the ink itself away, so a lone pixel becomes
// a ring of eight. Rows are read from g, not out, so finished rows don't feed into later ones. Ink
// touching the cell's edge gets no outline on that side.
Glyph outline(const Glyph& g) {
  Glyph out = g;
  for (int r = 0; r < 16; ++r) {
    std::uint16_t around = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      const int rr = r + dr;
      if (rr < 0 || rr > 15) continue;
      const std::uint16_t row = g.rows[rr];
      around |= row | shifted(row, 1) | shifted(row, -1);
    }
    out.rows[r] = static_cast<std::uint16_t>(around & ~g.rows[r] & width_mask(g.width));
  }
  return out;
}

// Each piece is transformed by itself, so an outline sees only that piece's ink. Unlike in
// english_bytes, t must not be null here.
HanFont transformed(const HanFont& font, Transform t) {
  HanFont out;
  for (int g = 0; g < 6; ++g)
    for (int i = 0; i < 19; ++i) out.initial[g][i] = t(font.initial[g][i]);
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 21; ++i) out.vowel[g][i] = t(font.vowel[g][i]);
  for (int i = 0; i < 28; ++i) out.final[i] = t(font.final[i]);
  return out;
}

// Stops at the first unsuitable glyph, leaving out filled only up to that point. The message gives
// the code in decimal, so 0x21 appears as 33.
bool english_glyphs(const HexFont& font, std::array<Glyph, 94>& out, std::string& error) {
  for (int n = 0; n < 94; ++n) {
    const auto it = font.find(0x21 + n);
    if (it == font.end() || it->second.width != 8) {
      error = "no 8 x 16 glyph for character " + std::to_string(0x21 + n);
      return false;
    }
    out[n] = it->second;
  }
  return true;
}

// A null t keeps the regular face.
std::array<std::uint8_t, kEnglishBytes> english_bytes(const std::array<Glyph, 94>& glyphs,
                                                      Transform t) {
  std::array<std::uint8_t, kEnglishBytes> out{};
  for (int n = 0; n < 94; ++n) {
    const Glyph g = t ? t(glyphs[n]) : glyphs[n];
    // An 8-pixel row sits in the high byte, so the low one is dropped. Glyph n starts at byte 16 *
    // n: code 0x41 is n = 32, at byte 512.
    for (int r = 0; r < 16; ++r) out[n * 16 + r] = static_cast<std::uint8_t>(g.rows[r] >> 8);
  }
  return out;
}

std::array<std::uint8_t, kSpecialBytes> special_bytes() {
  std::array<std::uint8_t, kSpecialBytes> out{};
  for (int n = 0; n < 7; ++n) {
    Glyph g;
    // Column 0 sets 0x8000 and column 15 sets 1. The bits are ORed in, so this relies on a new
    // Glyph having blank rows.
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (kSpecial[n][r][c] == '#') g.rows[r] |= 0x8000 >> c;
    glyph_to_bytes(g, out.data() + 32 * n);
  }
  return out;
}

}  // namespace tools
