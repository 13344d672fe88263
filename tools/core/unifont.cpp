/*
 * Reads the text of a .hex bitmap font into a map from code point to 16-row glyph, and measures
 * glyphs by their set pixels. The text is cut into lines, and each line is decoded whole before it
 * enters the map. The first bad line stops the reading with its number in the error, and glyphs
 * read before it stay in the caller's map.
 */
#include "tools/core/unifont.h"

#include <bit>

#include "tools/core/host_files.h"

namespace tools {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// code is written only on success, while g may be left half filled by a bad digit.
bool parse_line(const std::string& line, char32_t& code, Glyph& g) {
  const auto colon = line.find(':');
  // Eight hexadecimal digits are the most that fit the 32 bits of cp.
  if (colon == std::string::npos || colon == 0 || colon > 8) return false;
  std::uint32_t cp = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    const int d = hex_digit(line[i]);
    if (d < 0) return false;
    cp = cp * 16 + d;
  }
  const std::size_t digits = line.size() - colon - 1;
  if (digits != 32 && digits != 64) return false;
  const int per_row = digits == 32 ? 2 : 4;
  g = Glyph{};
  g.width = digits == 32 ? 8 : 16;
  for (int r = 0; r < 16; ++r) {
    std::uint32_t v = 0;
    for (int k = 0; k < per_row; ++k) {
      const int d = hex_digit(line[colon + 1 + r * per_row + k]);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    // Two digits make 8 pixels, moved to the high byte so that bit 15 is the leftmost pixel at
    // either width: 18 becomes 0x1800.
    g.rows[r] = static_cast<std::uint16_t>(per_row == 2 ? v << 8 : v);
  }
  code = cp;
  return true;
}

}  // namespace

bool parse_hex(const std::string& text, HexFont& font, std::string& error) {
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    char32_t code;
    Glyph g;
    if (!parse_line(line, code, g)) {
      error = "line " + std::to_string(number) + ": not a glyph line";
      return false;
    }
    // A code point given twice keeps its last glyph.
    font[code] = g;
  }
  return true;
}

bool load_hex(const std::string& path, HexFont& font, std::string& error) {
  std::string text;
  if (!read_whole_file(path, text, error)) return false;
  if (!parse_hex(text, font, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

int popcount(const Glyph& g) {
  int n = 0;
  for (auto r : g.rows) n += std::popcount(r);
  return n;
}

int distance(const Glyph& a, const Glyph& b) {
  int n = 0;
  for (int r = 0; r < 16; ++r)
    n += std::popcount(static_cast<std::uint16_t>(a.rows[r] ^ b.rows[r]));
  return n;
}

}  // namespace tools
