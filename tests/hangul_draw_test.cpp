// Drawing glyphs and strings into a page, with delays in machine time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "lib/common.h"
#include "lib/hangul.h"
#include "lib/johab.h"
#include "lib/page.h"
#include "platform/vga.h"
#include "tests/support/hangul_fonts.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;
using hangul_fixture::johab;

// Draws glyphs and Johab strings into the start of video memory and checks which pixels took ink
// and in what colour. The tests fill the global font tables with patterns whose ink is easy to
// predict, call a drawing function, and compare the pixels found with an expected list, both
// sorted so that drawing order does not matter. Fonts and shade colour are globals shared by the
// tests, so they are reset before and after each one. Where a test draws case after case and
// compares the ink, it refills the page first.
constexpr std::uint8_t kBackground = 85;
// Stray ink shows only if its colour differs from 165; the tests that draw past the page edge use
// colours up to 45.
constexpr std::uint8_t kGuard = 0xA5;
// Not quite 13 rows of 320 pixels; a write that lands further beyond the page is not noticed by
// this check.
constexpr std::size_t kGuardBytes = 4096;

// The defaulted comparison orders by x, then y, then colour, which lets whole lists be sorted and
// compared. A right pixel in a wrong colour counts as different.
struct Ink {
  int x, y, colour;
  friend auto operator<=>(const Ink&, const Ink&) = default;
  // GoogleTest finds this by argument-dependent lookup and uses it to print the pixels when a
  // comparison fails.
  friend void PrintTo(const Ink& i, std::ostream* os) {
    *os << "(" << i.x << "," << i.y << " c" << i.colour << ")";
  }
};

// Drawing goes to the screen, page 0; the video memory after it is a guard, so that any write
// beyond the page shows (and the sanitizer build sees writes before it).
class Drawing : public MachineTest {
 protected:
  void SetUp() override {
    std::memset(page() + kPageBytes, kGuard, kGuardBytes);
    std::memset(page(), kBackground, kPageBytes);
    _page_number = 0;
    _attr_shade_color = 0;
    hangul_fixture::clear_fonts();
  }
  // Checking the guard here covers every test of the fixture, including those that do not look at
  // it themselves.
  void TearDown() override {
    EXPECT_TRUE(guards_intact());
    _attr_shade_color = 0;
    hangul_fixture::clear_fonts();
  }

  std::uint8_t* page() { return pc::video_memory(); }
  // Has no range check: an x of 320 would read the first pixel of the next row.
  int at(int x, int y) { return page()[y * 320 + x]; }
  bool guards_intact() {
    const std::uint8_t* guard = page() + kPageBytes;
    return std::all_of(guard, guard + kGuardBytes, [](std::uint8_t b) { return b == kGuard; });
  }
  // Ink of colour 85 would pass for background, so the tests draw in other colours.
  std::vector<Ink> inked() {
    std::vector<Ink> ink;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (at(x, y) != kBackground) ink.push_back({x, y, at(x, y)});
    return sorted(ink);
  }

  // One ink pixel a glyph: Hangul glyph g at (g % 16, g / 16); English glyph n at (n % 8, n / 8).
  void one_pixel_fonts() {
    hangul_fixture::load_hangul_bytes(hangul_fixture::one_pixel_hangul());
    // Letter A is glyph 32, so it sets bit 0x80 of byte 16 * 32 + 4 and its pixel is (0, 4). The
    // last glyph, 93, uses row 11, still inside its 16 rows.
    for (unsigned n = 0; n < 94; ++n)
      _english[16 * n + n / 8] = static_cast<std::uint8_t>(0x80 >> n % 8);
  }
  void full_ink_fonts() {
    hangul_fixture::load_hangul_bytes(
        hangul_fixture::filled(hangul_fixture::kHangulFileBytes, 0xFF));
    std::memset(_english, 0xFF, sizeof _english);
  }
  // Where the one-pixel fonts put a character's ink, for a cell at (x, y).
  static Ink english_ink(int x, int y, char c, int colour) {
    // The English table starts at '!', so a space would give -1 and must not be passed here.
    const int n = c - 0x21;
    return {x + n % 8, y + n / 8, colour};
  }
  // Glyphs are numbered through the three Hangul tables in file order: initials from 0 in groups
  // of 19, vowels from 3648 / 32 = 114 in groups of 21, finals from 114 + 42 = 156.
  static Ink han_ink(int x, int y, unsigned glyph, int colour) {
    return {x + static_cast<int>(glyph % 16), y + static_cast<int>(glyph / 16), colour};
  }
  static std::vector<Ink> sorted(std::vector<Ink> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  bool cell_untouched(int x, int y, int w) {
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < w; ++k)
        if (at(x + k, y + r) != kBackground) return false;
    return true;
  }
};

// An X: row r inks columns r and 15 - r; its English half inks column r % 8 only.
constexpr std::uint8_t kCross[32] = {
    0x80, 0x01, 0x40, 0x02, 0x20, 0x04, 0x10, 0x08, 0x08, 0x10, 0x04, 0x20, 0x02, 0x40, 0x01, 0x80,
    0x01, 0x80, 0x02, 0x40, 0x04, 0x20, 0x08, 0x10, 0x10, 0x08, 0x20, 0x04, 0x40, 0x02, 0x80, 0x01};
constexpr std::uint8_t kSlash[16] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                                     0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

TEST_F(Drawing, GlyphOperationsWriteOnlyTheInk) {
  struct Case {
    const char* name;
    void (*put)(std::int16_t, std::int16_t, const std::uint8_t*, std::uint16_t);
    bool hangul;
    bool gradient;
  };
  const Case cases[] = {
      {"put_fnt", put_fnt, false, false},
      {"put_han_fnt", put_han_fnt, true, false},
      {"put_fnt_multi", put_fnt_multi, false, true},
      {"put_han_fnt_multi", put_han_fnt_multi, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(page(), kBackground, kPageBytes);
    // Only the low byte of the colour counts; 250 + 6 wraps to 0.
    c.put(100, 50, c.hangul ? kCross : kSlash, 0x1200 | 250);
    std::vector<Ink> expected;
    for (int r = 0; r < 16; ++r) {
      const int colour = c.gradient ? (250 + r) % 256 : 250;
      if (c.hangul) {
        // Since r and 15 - r are never equal, each row has two separate pixels and none is listed
        // twice.
        expected.push_back({100 + r, 50 + r, colour});
        expected.push_back({115 - r, 50 + r, colour});
      } else {
        expected.push_back({100 + r % 8, 50 + r, colour});
      }
    }
    EXPECT_EQ(inked(), sorted(expected));
  }
}

TEST_F(Drawing, GlyphPixelsOffThePageAreDropped) {
  struct Case {
    int x, y;
  };
  // At (-15, 100) only column 15 of the wide glyph is on the page and nothing of the narrow one;
  // at (0, 199) only row 0 is. For x = 32767 the next column no longer fits in 16 bits, so a sum
  // kept in that width would turn negative.
  const Case cases[] = {{-8, -8},    {312, 192}, {-15, 100},       {319, 199}, {0, 199},
                        {-100, 300}, {32767, 0}, {-32768, -32768}, {310, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    std::memset(page(), kBackground, kPageBytes);
    put_han_fnt(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), kCross, 9);
    put_fnt_multi(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), kSlash, 30);
    std::vector<Ink> expected;
    for (int r = 0; r < 16; ++r) {
      const int y = c.y + r;
      for (int x : {c.x + r, c.x + 15 - r})
        if (x >= 0 && x < 320 && y >= 0 && y < 200) expected.push_back({x, y, 9});
    }
    for (int r = 0; r < 16; ++r) {
      const int x = c.x + r % 8;
      const int y = c.y + r;
      if (x < 0 || x >= 320 || y < 0 || y >= 200) continue;
      // The narrow glyph is drawn second and replaces the cross where both have ink. At (0, 199)
      // both ink the corner pixel, and 30 must remain there, not 9.
      std::erase_if(expected, [&](const Ink& i) { return i.x == x && i.y == y; });
      expected.push_back({x, y, 30 + r});
    }
    EXPECT_EQ(inked(), sorted(expected));
    ASSERT_TRUE(guards_intact());
  }
}

TEST_F(Drawing, StringsAdvanceBySixteenAndEight) {
  one_pixel_fonts();
  // The cells start at x = 40 for A, 48 for 가, 64 for the space, 72 for B and 80 for 각.
  make_str(40, 10, JOHAB("A가 B각"), 4, 0);
  // 가: initial glyph 0 of group 0, vowel glyph 0 of group 0.
  // 각: initial glyph 0 of group 3, vowel glyph 0 of group 1, final glyph 0.
  EXPECT_EQ(inked(),
            sorted({english_ink(40, 10, 'A', 4), han_ink(48, 10, 0, 4), han_ink(48, 10, 114, 4),
                    english_ink(72, 10, 'B', 4), han_ink(80, 10, 57, 4), han_ink(80, 10, 135, 4),
                    han_ink(80, 10, 156, 4)}));
}

TEST_F(Drawing, Newlines) {
  one_pixel_fonts();
  struct Case {
    const char* text;
    std::vector<Ink> expected;
  };
  // A line break adds 18 to y (10, 28, 46) and returns x to 40. It works only directly after a
  // character: in the doubled newline the second one opens the new line as a space, so B lands at
  // (48, 28).
  const Case cases[] = {
      {"A\nB", {english_ink(40, 10, 'A', 4), english_ink(40, 28, 'B', 4)}},
      {"A\n", {english_ink(40, 10, 'A', 4)}},
      {JOHAB("ㅏ\nB"), {han_ink(40, 10, 114, 4), english_ink(40, 28, 'B', 4)}},
      // A newline that follows no character takes the cell of a space.
      {"\nB", {english_ink(48, 10, 'B', 4)}},
      {"A\n\nB", {english_ink(40, 10, 'A', 4), english_ink(48, 28, 'B', 4)}},
      {"A\nB\nC",
       {english_ink(40, 10, 'A', 4), english_ink(40, 28, 'B', 4), english_ink(40, 46, 'C', 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::memset(page(), kBackground, kPageBytes);
    make_str(40, 10, c.text, 4, 0);
    EXPECT_EQ(inked(), sorted(c.expected));
  }
}

TEST_F(Drawing, ControlCodesDrawNothingAndTakeEightPixels) {
  // With every glyph full, a code wrongly mapped to any glyph would show. 0x7F would be glyph 94,
  // one past the last.
  full_ink_fonts();
  std::vector<int> codes;
  // Zero is left out because it ends the string. Code 10 is included: with no character before it,
  // a newline takes eight pixels like the others.
  for (int c = 1; c < 0x20; ++c) codes.push_back(c);
  codes.push_back(0x7F);
  codes.push_back(' ');
  for (int code : codes) {
    SCOPED_TRACE(code);
    std::memset(page(), kBackground, kPageBytes);
    const char text[] = {static_cast<char>(code), 'A', 0};
    make_str(40, 10, text, 4, 0);
    EXPECT_TRUE(cell_untouched(40, 10, 8));
    EXPECT_EQ(at(48, 10), 4);
    EXPECT_EQ(at(55, 25), 4);
    // 8 * 16 pixels: the cell of A and nothing else.
    EXPECT_EQ(inked().size(), 128u);
  }
}

TEST_F(Drawing, CodesThatAreNoSyllablesDrawNothingAndTakeSixteenPixels) {
  full_ink_fonts();
  // Several of these have valid parts, such as the initial and vowel of johab(2, 3, 18); one bad
  // field must keep the whole character blank.
  const std::string codes[] = {
      johab(1, 2, 1),  // every part the fill code
      johab(0, 3, 1), "\xD9\x41",      "\xE0\x31",      "\xFF\xFF",
      johab(2, 0, 1), johab(2, 8, 1),  johab(2, 24, 1), johab(2, 31, 1),
      johab(2, 3, 0), johab(2, 3, 18), johab(2, 3, 31),
  };
  for (const std::string& code : codes) {
    SCOPED_TRACE(testing::Message() << std::hex << (code[0] & 0xFF) << (code[1] & 0xFF));
    std::memset(page(), kBackground, kPageBytes);
    make_str(40, 10, (code + "A").c_str(), 4, 0);
    EXPECT_TRUE(cell_untouched(40, 10, 16));
    EXPECT_EQ(at(56, 10), 4);
    // One full English cell. The second byte of "\xD9\x41" is itself the code of A, so this also
    // shows that it is consumed with its lead byte and not drawn as a letter.
    EXPECT_EQ(inked().size(), 128u);
  }
}

TEST_F(Drawing, NoWriteOutsideThePageWhateverTheBytes) {
  full_ink_fonts();
  _attr_shade_color = 1;
  char text[3] = {};
  for (unsigned b0 = 0x80; b0 <= 0xFF; ++b0) {
    for (unsigned b1 = 1; b1 <= 0xFF; ++b1) {
      text[0] = static_cast<char>(b0);
      text[1] = static_cast<char>(b1);
      // The shadow offset of 255 moves ink from (310, 190) to (565, 445), past both the right and
      // the bottom edge. The next call covers the left and top edges.
      make_str_double(310, 190, text, 4, 0, 255);
      make_str_multi(-9, -9, text, 4, 0);
    }
  }
  for (int b = 1; b < 0x80; ++b) {
    text[0] = static_cast<char>(b);
    text[1] = 0;
    make_str_double(315, 195, text, 4, 0, 200);
  }
  EXPECT_TRUE(guards_intact());
}

TEST_F(Drawing, TextRunningOffThePage) {
  full_ink_fonts();
  // 20 syllables from x = 200: the page ends in the middle of the eighth.
  make_str(200, 190, JOHAB("가나다라마바사아자차카타파하가나다라마바"), 4, 0);
  make_str_double(300, 100, "ABCDEFGHIJ", 6, 0, 3);
  EXPECT_TRUE(guards_intact());
  for (int x = 200; x < 320; ++x) {
    EXPECT_EQ(at(x, 190), 4) << x;
    EXPECT_EQ(at(x, 199), 4) << x;
  }
  EXPECT_EQ(at(199, 190), kBackground);
  EXPECT_EQ(at(0, 191), kBackground);  // nothing wraps to the next row
  EXPECT_EQ(at(319, 100), 6);
  // The face fills rows 100 to 115 and the shadow, offset by 3, rows 103 to 118, so row 118 is
  // shadow alone. Column 319 is where the shadow of C begins, 316 + 3.
  EXPECT_EQ(at(319, 118), 0);  // the shadow below the face
  EXPECT_EQ(at(0, 101), kBackground);
}

TEST_F(Drawing, GradientRowsWrapAt256) {
  full_ink_fonts();
  make_str_multi(10, 20, JOHAB("A가"), 250, 0);
  // Columns 10 to 17 belong to A and 18 to 33 to 가. Both start the gradient at their own top row,
  // so row 5 has colour 255 and row 6 colour 0 across the two.
  for (int r = 0; r < 16; ++r) {
    for (int x = 10; x < 34; ++x) EXPECT_EQ(at(x, 20 + r), (250 + r) % 256) << x << "," << r;
  }
  EXPECT_EQ(at(10, 36), kBackground);
  EXPECT_EQ(at(34, 20), kBackground);
}

TEST_F(Drawing, ShadowOfALaterPartCoversTheFaceOfAnEarlierOne) {
  // ㄱ before ㅏ (group 0) inks (1, 1); ㅏ (group 0) inks (0, 0); A inks (0, 0).
  _hangul1[2 * 1] = 0x40;
  _hangul2[0] = 0x80;
  _english[32 * 16] = 0x80;
  _attr_shade_color = 3;
  make_str_double(40, 10, JOHAB("가A"), 15, 0, 1);
  EXPECT_EQ(inked(), sorted({{40, 10, 15},
                             {41, 11, 3},  // the vowel's shadow over the initial's face
                             {42, 12, 3},
                             {56, 10, 15},
                             {57, 11, 3}}));

  std::memset(page(), kBackground, kPageBytes);
  // With offset 0 a shadow falls on its own face, so the face has to end up on top and no pixel of
  // colour 3 may remain.
  make_str_double(40, 10, JOHAB("가A"), 15, 0, 0);
  EXPECT_EQ(inked(), sorted({{40, 10, 15}, {41, 11, 15}, {56, 10, 15}}));
}

TEST_F(Drawing, WithoutFontsNoInk) {
  make_str(0, 0, JOHAB("각 A"), 4, 0);
  make_str_double(0, 20, JOHAB("각 A"), 4, 0, 1);
  make_str_multi(0, 40, JOHAB("각 A"), 4, 0);
  EXPECT_TRUE(inked().empty());
}

TEST_F(Drawing, DelayAfterEveryCharacterInMachineTime) {
  one_pixel_fonts();
  const std::uint64_t start = now_ms();
  std::vector<std::vector<Ink>> seen;
  // The samples fall in the middle of the three 50 ms waits, which keeps them clear of the moments
  // at which a character is drawn.
  for (int ms : {25, 75, 125}) at_ms(start + ms, [&] { seen.push_back(inked()); });
  make_str(40, 10, JOHAB("A각B"), 4, 50);
  EXPECT_EQ(now_ms() - start, 150u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].size(), 1u);  // A, then the wait
  // 각 adds three pixels, one for each of its parts.
  EXPECT_EQ(seen[1].size(), 4u);  // and 각
  EXPECT_EQ(seen[2].size(), 5u);  // and B, the last wait still to come

  // A newline costs no wait of its own; no delay, no wait.
  const std::uint64_t second = now_ms();
  make_str_multi(40, 100, "A\nB", 4, 50);
  EXPECT_EQ(now_ms() - second, 100u);
  const std::uint64_t third = now_ms();
  make_str_double(40, 150, "ABC", 4, 0, 1);
  EXPECT_EQ(now_ms() - third, 0u);
}

}  // namespace
