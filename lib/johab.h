#pragma once
#include "platform/requires_cxx20.h"
// Johab byte strings from UTF-8 at compile time, so that the program's Korean texts read as
// Korean in the code and are stored as the two-byte codes the fonts are drawn from:
//
//   make_str(40, 10, JOHAB("정말 종료하시겠습니까?"), 4, 50);
//
// JOHAB(s) is the address of a zero-terminated byte string with static storage. ASCII stays as
// it is; each Hangul syllable and each compatibility letter (ㄱ, ㅏ, ...) becomes two bytes.
// A literal with anything else in it (symbols, Hanja, bad UTF-8) does not compile: the fonts
// hold no glyphs for it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessera {

// The Johab code of one character: below 0x80 for ASCII, 0x8441 to 0xD3BD for Hangul, 0 when
// there is none. The won sign shares 0x5C with the backslash, as on Korean PCs.
constexpr std::uint16_t johab_code(char32_t c) {
  // Johab vowel codes of ㅏ to ㅣ, in the Unicode order.
  constexpr std::uint8_t kVowel[21] = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                       18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
  // The compatibility consonants ㄱ to ㅎ: an initial code, or 0x40 + a final code for the
  // letters that only end syllables.
  constexpr std::uint8_t kConsonant[30] = {
      2,         3,         0x40 + 4,  4,         0x40 + 6,  0x40 + 7,  5,  6,  7,  0x40 + 10,
      0x40 + 11, 0x40 + 12, 0x40 + 13, 0x40 + 14, 0x40 + 15, 0x40 + 16, 8,  9,  10, 0x40 + 20,
      11,        12,        13,        14,        15,        16,        17, 18, 19, 20};
  auto code = [](unsigned initial, unsigned vowel, unsigned final) {
    return static_cast<std::uint16_t>(0x8000 | initial << 10 | vowel << 5 | final);
  };
  if (c < 0x80) return static_cast<std::uint16_t>(c);
  if (c == U'\u20A9') return 0x5C;
  if (c >= U'\uAC00' && c <= U'\uD7A3') {
    const unsigned s = static_cast<unsigned>(c - 0xAC00);
    const unsigned t = s % 28;
    return code(s / 588 + 2, kVowel[s % 588 / 28], t <= 16 ? t + 1 : t + 2);
  }
  if (c >= U'\u3131' && c <= U'\u314E') {
    const unsigned k = kConsonant[c - 0x3131];
    return k >= 0x40 ? code(1, 2, k - 0x40) : code(k, 2, 1);
  }
  if (c >= U'\u314F' && c <= U'\u3163') return code(1, kVowel[c - 0x314F], 1);
  return 0;
}

// What johab_from_utf8 returns for text it cannot convert.
inline constexpr std::size_t kJohabFailed = static_cast<std::size_t>(-1);

// Converts length bytes of UTF-8 (zero bytes included) into out, which needs at most length
// bytes. Returns the number written, or kJohabFailed when a sequence is not UTF-8 or a character
// has no Johab code; out may be null to count only. Usable at run time too, for text read from a
// file.
constexpr std::size_t johab_from_utf8(const char* utf8, std::size_t length, char* out) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < length) {
    const unsigned b = static_cast<unsigned char>(utf8[i]);
    unsigned extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, least = 0x10000;
    } else {
      return kJohabFailed;
    }
    if (extra > length - i - 1) return kJohabFailed;
    for (unsigned k = 1; k <= extra; ++k) {
      const unsigned t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) return kJohabFailed;
      c = c << 6 | (t & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kJohabFailed;
    i += 1 + extra;
    const std::uint16_t j = johab_code(c);
    if (j == 0 && c != 0) return kJohabFailed;
    if (j < 0x80) {
      if (out != nullptr) out[n] = static_cast<char>(j);
      n += 1;
    } else {
      if (out != nullptr) {
        out[n] = static_cast<char>(j >> 8);
        out[n + 1] = static_cast<char>(j & 0xFF);
      }
      n += 2;
    }
  }
  return n;
}

namespace johab_detail {

// Never defined: reaching it at compile time stops the build at the offending literal.
void literal_holds_a_character_without_a_johab_code();

template <std::size_t N>
struct Utf8 {
  char bytes[N] = {};
  consteval Utf8(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  consteval Utf8(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<char>(s[i]);
  }
};

template <std::size_t N>
consteval std::size_t converted_length(const Utf8<N>& s) {
  const std::size_t n = johab_from_utf8(s.bytes, N - 1, nullptr);
  if (n == kJohabFailed) literal_holds_a_character_without_a_johab_code();
  return n;
}

template <Utf8 S>
struct Literal {
  static constexpr std::array<char, converted_length(S) + 1> bytes = [] {
    std::array<char, converted_length(S) + 1> a{};
    johab_from_utf8(S.bytes, sizeof S.bytes - 1, a.data());
    return a;
  }();
};

}  // namespace johab_detail

}  // namespace tessera

// JOHAB("...") (a UTF-8 literal): the Johab string, a const char* with static storage.
#define JOHAB(s) (::tessera::johab_detail::Literal<::tessera::johab_detail::Utf8{s}>::bytes.data())
