#pragma once
// Korean text for the game's files: UTF-8 to Johab bytes, and the code points of UTF-8 text.
#include <string>
#include <vector>

namespace tools {

// False when the text is not valid UTF-8 or holds a character that Johab lacks.
bool utf8_to_johab(const std::string& utf8, std::string& johab);
bool johab_to_utf8(const std::string& johab, std::string& utf8);
// The 2350 syllables of KS X 1001, the common ones, in its order.
std::vector<char32_t> common_syllables();

// "AC00": a code point as it is written after U+.
inline std::string code_point(char32_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) out += kDigits[c >> shift & 15];
  return out;
}

// False on malformed UTF-8.
bool decode_utf8(const std::string& utf8, std::vector<char32_t>& out);

}  // namespace tools
