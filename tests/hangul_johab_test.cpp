// The compile-time converter against the codes of iconv's JOHAB conversion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "lib/johab.h"

namespace {

using tessera::johab_code;
using tessera::johab_from_utf8;
using tessera::kJohabFailed;

// Takes code points up to U+FFFF, the most that three bytes carry. U+AC01 gives EA B0 81: the top
// four bits are 0xA, the middle six 0x30, the low six 0x01.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The Johab codes of every Hangul syllable and compatibility letter, as glibc's iconv gave them
// (tests/support/johab.txt): the converter is held to a conversion made apart from it.
std::map<char32_t, std::uint16_t> iconv_codes() {
  std::map<char32_t, std::uint16_t> codes;
  std::ifstream in(RC_SOURCE_DIR "/tests/support/johab.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    unsigned first = 0, code = 0;
    // std::hex stays set on the stream, so the codes after this field are read as hex too. They
    // belong to consecutive characters counted from first.
    fields >> std::hex >> first;
    for (char32_t c = first; fields >> code; ++c) codes[c] = static_cast<std::uint16_t>(code);
  }
  return codes;
}

std::string ours(const std::string& in) {
  // No conversion grows: ASCII stays one byte and a three-byte Hangul character becomes two, so
  // the input's length is room enough.
  std::string out(in.size(), '\0');
  const std::size_t n = johab_from_utf8(in.data(), in.size(), out.data());
  if (n == kJohabFailed) return "<error>";
  out.resize(n);
  return out;
}

std::string hex(const std::string& s) {
  std::string h;
  static const char* digits = "0123456789abcdef";
  // As unsigned char, bytes from 0x80 up stay positive; a negative value would index before
  // digits.
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

class JohabAgainstIconv : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { codes_ = iconv_codes(); }
  // The bytes iconv gave for the text: ASCII as it is, the rest from the table.
  static std::string expected(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
        continue;
      }
      // at() throws for a character the table lacks, so a gap fails the test instead of passing as
      // code 0.
      const std::uint16_t code = codes_.at(c);
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    }
    return out;
  }
  void expect_same(char32_t c) {
    EXPECT_EQ(hex(ours(utf8(c))), hex(expected(std::u32string(1, c))))
        << "U+" << std::hex << unsigned{c};
  }
  static inline std::map<char32_t, std::uint16_t> codes_;
};

TEST_F(JohabAgainstIconv, EverySyllable) {
  // 11172 syllables from U+AC00 to U+D7A3 and 51 letters from U+3131 to U+3163. An unreadable file
  // leaves the map empty and stops the test here, before at() can throw.
  ASSERT_EQ(codes_.size(), 11172u + 51u) << "tests/support/johab.txt is not whole";
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    expect_same(c);
    EXPECT_EQ(johab_code(c), codes_.at(c)) << "U+" << std::hex << unsigned{c};
  }
}

TEST_F(JohabAgainstIconv, CompatibilityLetters) {
  for (char32_t c = 0x3131; c <= 0x3163; ++c) expect_same(c);
  // Below the set top bit lie three five-bit fields, initial, vowel and final: 0x8841 holds 2, 2,
  // 1 and 0x8461 holds 1, 3, 1.
  EXPECT_EQ(johab_code(U'\u3131'), 0x8841);  // ㄱ
  EXPECT_EQ(johab_code(U'\u314F'), 0x8461);  // ㅏ
}

TEST_F(JohabAgainstIconv, AsciiAsItIs) {
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(johab_code(c), c) << unsigned{c};
  // iconv reads 0x5C as the won sign; the fonts draw it as the backslash.
  EXPECT_EQ(johab_code(U'\u20A9'), 0x5C);
}

TEST_F(JohabAgainstIconv, TheGamesTexts) {
  const char32_t* const texts[] = {
      U"정말 종료하시겠습니까?",
      U"  네        아니요",
      U"괴물이 나타났다!!!",
      U"행운을 빌겠습니다.<아무키나 누르세요>",
      U"당신은 이제 마법사를 물리치고,이 나라와",
      U"으읔!! 내가 지다니.........!!",
      U"마법사:하하하..대단하군 여기까지",
      U"평화로왔던 한 나라에 무시무시한 마법사가",
      U"마법에 걸려있던 공주도 다시 깨어났다..",
  };
  for (const char32_t* t : texts) {
    std::string in;
    for (const char32_t* c = t; *c != 0; ++c) in += utf8(*c);
    EXPECT_EQ(hex(ours(in)), hex(expected(t))) << in;
  }
}

TEST(JohabLiteral, IsAZeroTerminatedByteStringAtCompileTime) {
  constexpr const char* s = JOHAB("각고 A");
  static_assert(s[0] == '\x88' && s[1] == '\x62' && s[2] == '\x89' && s[3] == '\xA1');
  static_assert(s[4] == ' ' && s[5] == 'A' && s[6] == 0);
  // Ten syllables of two bytes, a space, a question mark and the closing zero: 20 + 1 + 1 + 1 =
  // 23.
  static_assert(sizeof ::tessera::johab_detail::Literal< ::tessera::johab_detail::Utf8{
                    "정말 종료하시겠습니까?"}>::bytes == 23);
  EXPECT_STREQ(JOHAB(u8"ㅏ\n"), "\x84\x61\n");
  EXPECT_STREQ(JOHAB(""), "");
}

TEST(JohabLiteral, SameTextSameStorage) {
  // The text is a template argument of Literal, so equal texts name one specialisation and share
  // its array.
  EXPECT_EQ(static_cast<const void*>(JOHAB("수수께끼의 성")),
            static_cast<const void*>(JOHAB("수수께끼의 성")));
}

// Compiles one line with the system's compiler; true when it compiles.
bool compiles(const std::string& line) {
  const std::string dir = ::testing::TempDir();
  // The process id keeps test processes running at the same time from overwriting each other's
  // source.
  const std::string file = dir + "johab_literal_" + std::to_string(getpid()) + ".cpp";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // compiler reads it.
  std::ofstream(file) << "#include \"lib/johab.h\"\n" << line << "\n";
  const std::string command =
      "c++ -std=c++20 -fsyntax-only -I" RC_SOURCE_DIR " " + file + " > /dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0;
  std::remove(file.c_str());
  return ok;
}

TEST(JohabLiteral, ACharacterWithoutACodeDoesNotCompile) {
  // compiles() is false without a compiler too, which would let the refusals below pass for the
  // wrong reason. The accepted literal that follows does the same check for the include path.
  ASSERT_EQ(std::system("c++ --version > /dev/null 2>&1"), 0)
      << "a C++ compiler on PATH as c++ is needed to see literals refused";
  EXPECT_TRUE(compiles("const char* s = JOHAB(\"괴물이 나타났다!!!\");"));
  EXPECT_FALSE(compiles("const char* s = JOHAB(\"괴물이 나타났다…\");"));
  EXPECT_FALSE(compiles("const char* s = JOHAB(\"漢字\");"));
  EXPECT_FALSE(compiles("const char* s = JOHAB(\"\\xEA\\xB0\");"));
}

// What a literal may not hold: each of these stops the build when written in JOHAB("...").
TEST(JohabFromUtf8, RefusesWhatHasNoGlyphOrIsNotUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // F0 8A B0 80 carries the bits of U+AC00, which has a code when written in three bytes; F4 90 80
  // 80 carries 0x110000, one past the last code point.
  const Case cases[] = {
      {"ellipsis", "\xE2\x80\xA6"},
      {"Hanja", "\xE6\xBC\xA2"},
      {"Hangul filler", "\xE3\x85\xA4"},
      {"archaic letter", "\xE3\x85\xA5"},
      {"Latin-1 letter", "\xC3\xA9"},
      {"emoji", "\xF0\x9F\x98\x80"},
      {"lone continuation byte", "a\x80"},
      {"cut-off sequence", "\xEA\xB0"},
      {"cut-off at the end", "x\xEA"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong syllable", "\xF0\x8A\xB0\x80"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"invalid lead byte", "\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(johab_from_utf8(c.bytes.data(), c.bytes.size(), nullptr), kJohabFailed) << c.what;
  }
}

TEST(JohabFromUtf8, CountsWithoutWritingAndKeepsZeroBytes) {
  const char text[] = "a\0각";
  // Five bytes go in without the terminator: the letter, the zero and three for the syllable. Four
  // come out, 1 + 1 + 2, with or without a buffer.
  EXPECT_EQ(johab_from_utf8(text, sizeof text - 1, nullptr), 4u);
  char out[4] = {};
  ASSERT_EQ(johab_from_utf8(text, sizeof text - 1, out), 4u);
  EXPECT_EQ(std::string(out, 4), std::string("a\0\x88\x62", 4));
}

}  // namespace
