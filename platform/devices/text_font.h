#pragma once
// The VGA's character generator for text mode: the 95 printable ASCII characters, 8 x 16 pixels,
// rows from the top, bit 7 the leftmost pixel. Made at build time from GNU Unifont.
#include <cstdint>

namespace pc {

inline constexpr int kTextFontFirst = 0x20, kTextFontGlyphs = 95;
extern const std::uint8_t kTextFont[kTextFontGlyphs][16];

}  // namespace pc
