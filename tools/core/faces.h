#pragma once
// The typefaces of the font files: English glyphs from a .hex font, the alternate faces derived
// from the regular ones, and the special symbols.
#include <array>
#include <cstdint>
#include <string>

#include "tools/core/han_font.h"
#include "tools/core/unifont.h"

namespace tools {

inline constexpr std::size_t kEnglishBytes = 1504;  // 94 glyphs of 8 x 16, codes 0x21..0x7E
inline constexpr std::size_t kSpecialBytes = 224;   // 7 glyphs of 16 x 16

// Glyph transforms; each keeps the glyph within its width.
Glyph bold(const Glyph& g);     // one pixel wider to the right, keeping one-pixel gaps open
Glyph italic(const Glyph& g);   // upper rows one pixel right, lower rows one pixel left
Glyph outline(const Glyph& g);  // the pixels around the ink, hollow inside

using Transform = Glyph (*)(const Glyph&);
HanFont transformed(const HanFont& font, Transform t);

// The 94 glyphs of codes 0x21..0x7E; false when the font lacks one of them as 8 x 16.
bool english_glyphs(const HexFont& font, std::array<Glyph, 94>& out, std::string& error);
std::array<std::uint8_t, kEnglishBytes> english_bytes(const std::array<Glyph, 94>& glyphs,
                                                      Transform t);

// Heart, star, note, right arrow, left arrow, circle, diamond.
std::array<std::uint8_t, kSpecialBytes> special_bytes();

}  // namespace tools
