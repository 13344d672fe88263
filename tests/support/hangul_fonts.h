#pragma once
// Font fixtures for the text tests: tables filled in memory, and font files to load.
#include <cstdint>
#include <cstring>
#include <string>

#include "lib/hangul.h"

namespace hangul_fixture {

inline constexpr unsigned kHangulFileBytes =
    tessera::kHangul1Bytes + tessera::kHangul2Bytes + tessera::kHangul3Bytes;
// Glyphs of the three Hangul tables numbered through, initials first.
inline constexpr unsigned kVowelGlyphBase = tessera::kHangul1Bytes / tessera::kHanGlyphBytes;
inline constexpr unsigned kFinalGlyphBase =
    kVowelGlyphBase + tessera::kHangul2Bytes / tessera::kHanGlyphBytes;

inline void clear_fonts() {
  std::memset(tessera::_hangul1, 0, sizeof tessera::_hangul1);
  std::memset(tessera::_hangul2, 0, sizeof tessera::_hangul2);
  std::memset(tessera::_hangul3, 0, sizeof tessera::_hangul3);
  std::memset(tessera::_english, 0, sizeof tessera::_english);
  std::memset(tessera::_special, 0, sizeof tessera::_special);
}

// A Hangul font file in which glyph g (numbered through) has one ink pixel, at (g % 16, g / 16),
// so that the pixels of a drawn syllable say which glyphs were chosen.
inline std::string one_pixel_hangul() {
  std::string bytes(kHangulFileBytes, '\0');
  for (unsigned g = 0; g < kHangulFileBytes / 32; ++g) {
    const unsigned x = g % 16;
    const unsigned y = g / 16;
    bytes[32 * g + 2 * y + x / 8] = static_cast<char>(0x80 >> (x % 8));
  }
  return bytes;
}

// An English font file in which every byte is fill.
inline std::string filled(unsigned length, std::uint8_t fill) {
  return std::string(length, static_cast<char>(fill));
}

inline void load_hangul_bytes(const std::string& bytes) {
  std::memcpy(tessera::_hangul1, bytes.data(), tessera::kHangul1Bytes);
  std::memcpy(tessera::_hangul2, bytes.data() + tessera::kHangul1Bytes, tessera::kHangul2Bytes);
  std::memcpy(tessera::_hangul3, bytes.data() + tessera::kHangul1Bytes + tessera::kHangul2Bytes,
              tessera::kHangul3Bytes);
}

// The two bytes of the Johab code with these fields, as a string.
inline std::string johab(unsigned initial, unsigned vowel, unsigned final) {
  const unsigned w = 0x8000 | initial << 10 | vowel << 5 | final;
  return std::string{static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
}

}  // namespace hangul_fixture
