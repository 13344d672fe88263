// The compile-time converter against the system's own JOHAB conversion.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/johab.h"

namespace {

using tessera::johab_code;
using tessera::johab_from_utf8;
using tessera::kJohabFailed;

// Checks the project's UTF-8 to Johab converter against iconv, then the literals built from it at
// compile time, and last the input it must refuse. Both converters are wrapped to return the text
// "<error>" on failure, so a character that neither accepts counts as agreement. The comparisons
// are skipped where iconv has no JOHAB; the other tests do not use it.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    // The shift binds tighter than the bitwise or: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29
    // = 0xA9.
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes reach U+FFFF, enough for the last syllable, U+D7A3. U+AC00 becomes EA B0 80.
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

class SystemJohab {
 public:
  SystemJohab() : cd_(iconv_open("JOHAB", "UTF-8")) {}
  ~SystemJohab() {
    if (ok()) iconv_close(cd_);
  }
  // iconv_open reports failure as -1 cast to its handle type, not as null.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::string convert(const std::string& in) {
    std::string out(in.size() * 2 + 4, '\0');
    // iconv takes a pointer to non-const char although it does not change the input.
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    // A call without buffers resets the conversion state, so nothing carries over from the
    // previous string.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
      return "<error>";
    out.resize(out.size() - dst_left);
    return out;
  }

 private:
  iconv_t cd_;
};

std::string ours(const std::string& in) {
  // The input length is room enough: a syllable shrinks from three bytes to two, and ASCII stays
  // at one.
  std::string out(in.size(), '\0');
  const std::size_t n = johab_from_utf8(in.data(), in.size(), out.data());
  if (n == kJohabFailed) return "<error>";
  out.resize(n);
  return out;
}

std::string hex(const std::string& s) {
  std::string h;
  static const char* digits = "0123456789abcdef";
  // The bytes are read as unsigned because Johab codes above 0x7F would otherwise give negative
  // indexes.
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

class JohabAgainstSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!system_.ok()) GTEST_SKIP() << "the system has no JOHAB conversion";
  }
  void expect_same(char32_t c) {
    const std::string in = utf8(c);
    EXPECT_EQ(hex(ours(in)), hex(system_.convert(in))) << "U+" << std::hex << unsigned{c};
  }
  SystemJohab system_;
};

TEST_F(JohabAgainstSystem, EverySyllable) {
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) expect_same(c);
}

TEST_F(JohabAgainstSystem, CompatibilityLetters) {
  // Stops before U+3164, the Hangul filler, which the converter refuses.
  for (char32_t c = 0x3131; c <= 0x3163; ++c) expect_same(c);
}

TEST_F(JohabAgainstSystem, AsciiButTheBackslash) {
  // The system reads 0x5C as the won sign; the fonts draw it as the backslash.
  for (char32_t c = 0; c < 0x80; ++c)
    if (c != 0x5C) expect_same(c);
  EXPECT_EQ(johab_code(U'\\'), 0x5C);
  EXPECT_EQ(johab_code(U'\u20A9'), 0x5C);
}

TEST_F(JohabAgainstSystem, TheGamesTexts) {
  const char* const texts[] = {
      "정말 종료하시겠습니까?",
      "  네        아니요",
      "괴물이 나타났다!!!",
      "행운을 빌겠습니다.<아무키나 누르세요>",
      "당신은 이제 마법사를 물리치고,이 나라와",
      "으읔!! 내가 지다니.........!!",
      "마법사:하하하..대단하군 여기까지",
      "평화로왔던 한 나라에 무시무시한 마법사가",
      "마법에 걸려있던 공주도 다시 깨어났다..",
  };
  for (const char* t : texts) EXPECT_EQ(hex(ours(t)), hex(system_.convert(t))) << t;
}

TEST(JohabLiteral, IsAZeroTerminatedByteStringAtCompileTime) {
  constexpr const char* s = JOHAB("각고 A");
  static_assert(s[0] == '\x88' && s[1] == '\x62' && s[2] == '\x89' && s[3] == '\xA1');
  static_assert(s[4] == ' ' && s[5] == 'A' && s[6] == 0);
  // Ten syllables of two bytes, a space, a question mark and the terminating zero make 23.
  static_assert(sizeof ::tessera::johab_detail::Literal< ::tessera::johab_detail::Utf8{
                    "정말 종료하시겠습니까?"}>::bytes == 23);
  EXPECT_STREQ(JOHAB(u8"ㅏ\n"), "\x84\x61\n");
  EXPECT_STREQ(JOHAB(""), "");
}

TEST(JohabLiteral, SameTextSameStorage) {
  // The casts compare addresses and make a failure print them instead of Johab bytes.
  EXPECT_EQ(static_cast<const void*>(JOHAB("수수께끼의 성")),
            static_cast<const void*>(JOHAB("수수께끼의 성")));
}

// Compiles one line with the system's compiler; true when it compiles.
bool compiles(const std::string& line) {
  const std::string dir = ::testing::TempDir();
  // The process id keeps test processes running at the same time from sharing a file.
  const std::string file = dir + "johab_literal_" + std::to_string(getpid()) + ".cpp";
  std::ofstream(file) << "#include \"lib/johab.h\"\n" << line << "\n";
  const std::string command =
      "c++ -std=c++20 -fsyntax-only -I" RC_SOURCE_DIR " " + file + " > /dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0;
  std::remove(file.c_str());
  return ok;
}

TEST(JohabLiteral, ACharacterWithoutACodeDoesNotCompile) {
  // Without a compiler every attempt would fail, and the EXPECT_FALSE checks would pass for the
  // wrong reason. The valid text below guards against a broken command in the same way.
  if (std::system("c++ --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no compiler";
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
  // The overlong syllable decodes to U+AC00, which has a Johab code in its proper three-byte form,
  // so it must be refused for its encoding alone.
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
  // Leaving out the terminating zero gives 1 + 1 + 3 = 5 bytes of input and 1 + 1 + 2 = 4 of
  // output.
  EXPECT_EQ(johab_from_utf8(text, sizeof text - 1, nullptr), 4u);
  char out[4] = {};
  ASSERT_EQ(johab_from_utf8(text, sizeof text - 1, out), 4u);
  // Both strings are built with an explicit length, since the zero in the middle would otherwise
  // end them after the first letter.
  EXPECT_EQ(std::string(out, 4), std::string("a\0\x88\x62", 4));
}

}  // namespace
