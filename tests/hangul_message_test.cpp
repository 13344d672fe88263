// The message box (limits, drawing, the screen put back) and the line input (modes, editing,
// Enter and Escape, codes without a glyph, the longest line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/johab.h"
#include "platform/bios.h"
#include "tests/support/hangul_fonts.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using Bytes = std::vector<std::uint8_t>;

// Page fill before each test. It differs from kInk and from the 7 and 15 that the drawn cells are
// checked for, so untouched pixels can be told from drawn ones.
constexpr std::uint8_t kBack = 0x30;
constexpr std::uint8_t kInk = 0x5A;

// Loads a font whose glyphs can be read back from the page, so tests compare characters rather
// than bitmaps. Keys are queued before the call, because input_string and make_message wait for
// them while they run.
class HangulMessageTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    hangul_fixture::clear_fonts();
    // Glyph g: its top row is g + 1 in binary, every other row full.
    for (unsigned g = 0; g < kEnglishBytes / kEngGlyphBytes; ++g) {
      // The fill comes before the top row is set; the other way round it would wipe the number
      // that drawn() reads.
      std::memset(_english + g * kEngGlyphBytes, 0xFF, kEngGlyphBytes);
      _english[g * kEngGlyphBytes] = static_cast<std::uint8_t>(g + 1);
    }
    hangul_fixture::load_hangul_bytes(std::string(hangul_fixture::kHangulFileBytes, '\xFF'));
    fill_page(kBack);
  }
  static Bytes now() { return Bytes(page(), page() + kPageBytes); }

  // The character drawn in the cell at (x, y): 0 for none, -1 for something that is no glyph.
  static int drawn(int x, int y) {
    // Gathers the inked pixels of the top row into a number, leftmost pixel as the high bit. For
    // '1' (0x31) the glyph is 16 and its top row 17, so columns 3 and 7 are inked and 17 - 1 +
    // 0x21 gives 0x31 again.
    int top = 0;
    bool any = false, others_full = true;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 8; ++c) {
        const std::uint8_t p = page()[(y + r) * 320 + x + c];
        if (p == kInk) any = true;
        if (r == 0 && p == kInk) top |= 0x80 >> c;
        if (r > 0 && p != kInk) others_full = false;
      }
    }
    // Only kInk counts as drawn, so a cell erased to another colour also reads as 0.
    if (!any) return 0;
    return others_full && top >= 1 && top <= 94 ? top - 1 + 0x21 : -1;
  }

  // A key word (scan x 256 + character) put in the BIOS buffer at the next key wait.
  void key_word_on_wait(std::uint16_t word) {
    host().on_key_wait([word](pc::Machine&) {
      // The word goes in at the tail of the BIOS key ring, whose slots run from 0x1E up to 0x3E. A
      // tail of 0x3C would move to 0x3E, so it wraps to 0x1E.
      const std::uint16_t tail = pc::bda_read16(0x1C);
      pc::bda_write16(tail, word);
      pc::bda_write16(0x1C, static_cast<std::uint16_t>(tail + 2 >= 0x3E ? 0x1E : tail + 2));
      return true;
    });
  }

  // The field starts at (40, 60), so character i is looked for in the cell at x = 40 + 8 * i.
  std::uint8_t input(char mode, std::uint8_t max, char* dest) {
    return input_string(40, 60, dest, 0x100 | kInk, static_cast<std::uint8_t>(mode), max);
  }
};

TEST_F(HangulMessageTest, EachModeTakesItsClassOnly) {
  struct Case {
    char mode;
    std::uint8_t max;
    std::vector<std::string_view> keys;
    const char* line;
  };
  // Mode n takes digits and both signs, a takes letters with @ and _, x also takes the space, and
  // q takes nothing. Keys outside the class or beyond the maximum are dropped without ending the
  // input: in the first case "4" is the fourth digit for a maximum of 3.
  const Case cases[] = {
      {'n', 3, {"1", "2", "a", "3", "4"}, "123"},
      {'n', 10, {"+", "-", "9", "*", "Left", "F1", "."}, "+-9"},
      {'a', 10, {"@", "_", "A", "z", "5", "-", "Z", "a"}, "@_AzZa"},
      {'x', 10, {"a", "Space", "5", "~", "Tab"}, "a 5~"},
      {'q', 10, {"a", "1", "Space"}, ""},
      {'n', 0, {"1", "2"}, ""},
  };
  for (const Case& c : cases) {
    for (std::string_view k : c.keys) type_on_wait({k});
    type_on_wait({"Enter"});
    char dest[100];
    // The '#' filler makes a write past the end visible: "123" puts its zero at index 3, and index
    // 4 must still be '#'.
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(input(c.mode, c.max, dest), 0x0D) << c.line;
    EXPECT_STREQ(dest, c.line) << c.mode;
    // The buffer ends at its zero: nothing after it is written.
    EXPECT_EQ(dest[std::strlen(c.line) + 1], '#') << c.line;
    for (std::size_t i = 0; i < std::strlen(c.line); ++i) {
      const int shown = drawn(40 + 8 * static_cast<int>(i), 60);
      EXPECT_EQ(shown, c.line[i] == ' ' ? 0 : c.line[i]) << c.line << " cell " << i;
    }
    // The cell after the text must hold no ink. With "123" that is x = 64, where a wrongly echoed
    // "4" would stand.
    EXPECT_EQ(drawn(40 + 8 * static_cast<int>(std::strlen(c.line)), 60), 0) << c.line;
    fill_page(kBack);
  }
}

TEST_F(HangulMessageTest, BackspaceOnAnEmptyFieldDoesNothingAndAfterTwoLeavesOne) {
  type_on_wait({"Backspace", "Esc"});
  char dest[10] = "old";
  ASSERT_EQ(input('n', 5, dest), 0x1B);
  EXPECT_EQ(now(), Bytes(kPageBytes, kBack));
  EXPECT_STREQ(dest, "old");

  type_on_wait({"1", "2", "Backspace", "Enter"});
  ASSERT_EQ(input('n', 5, dest), 0x0D);
  EXPECT_STREQ(dest, "1");
  EXPECT_EQ(drawn(40, 60), '1');
  // The erased second cell is filled with 7 and does not return to kBack. The pixel at x = 56,
  // just right of it, must keep kBack.
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(page()[(60 + r) * 320 + 48 + c], 7) << r << "," << c;
  }
  EXPECT_EQ(page()[60 * 320 + 56], kBack);
}

TEST_F(HangulMessageTest, EscapeLeavesTheDestinationAsItWas) {
  type_on_wait({"1", "2", "Esc"});
  char dest[10] = "keep";
  EXPECT_EQ(input('x', 5, dest), 0x1B);
  EXPECT_STREQ(dest, "keep");
  // Escape protects the destination, not the page: the digits already echoed stay drawn.
  EXPECT_EQ(drawn(40, 60), '1');
}

TEST_F(HangulMessageTest, CodesWithoutAGlyphAreStoredAndDrawNothing) {
  key_word_on_wait(0x0E7F);  // Ctrl+Backspace
  key_word_on_wait(0x1910);  // Ctrl+P
  key_word_on_wait(0x0F09);  // Tab: not of the class
  type_on_wait({"~", "Enter"});
  char dest[10];
  ASSERT_EQ(input('x', 9, dest), 0x0D);
  // A hex escape runs on as long as hex digits follow; '~' is none, so \x10 ends where it should.
  EXPECT_EQ(std::string(dest), std::string("\x7F\x10~"));
  EXPECT_EQ(drawn(40, 60), 0);
  EXPECT_EQ(drawn(48, 60), 0);
  // The two codes without a glyph still take a cell each, which puts '~' in the third one.
  EXPECT_EQ(drawn(56, 60), '~');
}

TEST_F(HangulMessageTest, AMaximumAbove81IsHeldTo81) {
  // Ninety digits against a limit of 81: the last nine are dropped and Enter still ends the line.
  for (int i = 0; i < 90; ++i) type_on_wait({"7"});
  type_on_wait({"Enter"});
  char dest[200];
  std::memset(dest, '#', sizeof dest);
  ASSERT_EQ(input_string(0, 0, dest, kInk, 'n', 255), 0x0D);
  EXPECT_EQ(std::string(dest), std::string(81, '7'));
}

TEST_F(HangulMessageTest, MessageLimits) {
  const std::string longest(37, 'a'), too_long(38, 'a');
  std::string syllables;
  for (int i = 0; i < 18; ++i) syllables += JOHAB("가");
  // A syllable takes two bytes and the limit counts bytes: 18 * 2 + 1 = 37 fits, 19 * 2 = 38 does
  // not.
  const std::string syllables_37 = syllables + "a", syllables_38 = syllables + JOHAB("가");
  struct Case {
    const char* what;
    std::vector<const char*> lines;
    std::uint8_t status;
  };
  const std::vector<const char*> ten(10, "x"), nine(9, "x");
  const Case cases[] = {
      {"ten lines", ten, kMessageTooManyLines},
      {"38 bytes", {"ok", too_long.c_str()}, kMessageLineTooLong},
      {"19 syllables", {syllables_38.c_str()}, kMessageLineTooLong},
      {"nine lines", nine, kMessageDone},
      {"37 bytes", {longest.c_str()}, kMessageDone},
      {"18 syllables and a letter", {syllables_37.c_str()}, kMessageDone},
      {"no lines", {}, kMessageDone},
  };
  for (const Case& c : cases) {
    // Counted before the key is queued. An equal count afterwards means that a shown message, even
    // one without lines, used up its one key wait and that a refused one left the count alone.
    const std::size_t waits = host().key_waits_left();
    if (c.status == kMessageDone) type_on_wait({"Space"});
    EXPECT_EQ(make_message(c.lines.data(), static_cast<std::uint16_t>(c.lines.size())), c.status)
        << c.what;
    EXPECT_EQ(host().key_waits_left(), waits) << c.what;
    EXPECT_EQ(now(), Bytes(kPageBytes, kBack)) << c.what;
  }
}

TEST_F(HangulMessageTest, TheMessageIsShownInACentredWindowUntilAKey) {
  const char* lines[] = {"ab", "abcd"};
  // Width 8 x 4 + 16 = 48, height 18 x 2 + 14 = 50: a window of 49 x 51 pixels.
  const int x1 = (320 - 48) / 2, y1 = (200 - 50) / 2, x2 = x1 + 48, y2 = y1 + 50;
  Bytes shown;
  // Runs inside make_message while the window is up, so it can copy the page before supplying the
  // key that closes the window.
  host().on_key_wait([&](pc::Machine& m) {
    shown = now();
    m.type(key("Space"));
    return true;
  });
  ASSERT_EQ(make_message(lines, 2), kMessageDone);
  // If the wait was never reached, shown is empty and the indexing below would run out of range.
  ASSERT_EQ(shown.size(), kPageBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The window spans 136 to 184 across and 75 to 125 down, edges included. Pixels inside may
      // have any value here.
      const bool outside = x < x1 || x > x2 || y < y1 || y > y2;
      ASSERT_TRUE(!outside || shown[y * 320 + x] == kBack) << x << "," << y;
    }
  }
  // The second line's "a" in colour 15 at (x1 + 8, y1 + 8 + 18), row 1 full.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(shown[(y1 + 27) * 320 + x1 + 8 + c], 15) << c;
  EXPECT_EQ(now(), Bytes(kPageBytes, kBack));
}

TEST_F(HangulMessageTest, AWindowThatCannotBeOpenedIsReported) {
  const char* lines[] = {"hello"};
  // No key is queued: the status has to come back without a wait for one.
  fail_next_alloc();
  EXPECT_EQ(make_message(lines, 1), kMessageNoWindow);
  EXPECT_EQ(now(), Bytes(kPageBytes, kBack));
}

}  // namespace
