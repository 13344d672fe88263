#pragma once
// Glyphs of a .hex font file: one line a code point, "XXXX:" and 32 (8 x 16) or 64 (16 x 16)
// hexadecimal digits, rows from the top, most significant bit leftmost.
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace tools {

// A 16 x 16 bitmap; bit 15 of a row is its leftmost pixel. 8-wide glyphs use bits 15 to 8.
struct Glyph {
  std::array<std::uint16_t, 16> rows{};
  int width = 16;
  bool operator==(const Glyph&) const = default;
};

using HexFont = std::map<char32_t, Glyph>;

// Parses the text of a .hex file. Returns false and sets error (with the line number) on a
// malformed line.
bool parse_hex(const std::string& text, HexFont& font, std::string& error);
bool load_hex(const std::string& path, HexFont& font, std::string& error);

int popcount(const Glyph& g);
int distance(const Glyph& a, const Glyph& b);

}  // namespace tools
