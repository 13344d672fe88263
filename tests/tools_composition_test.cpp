// How close the library's composed syllables come to Unifont's precomposed ones, with the
// Hangul font the game ships.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "lib/hangul.h"
#include "lib/page.h"
#include "tests/support/machine_fixture.h"
#include "tools/core/han_fit.h"
#include "tools/core/johab.h"

namespace tools {
namespace {

class Composition : public MachineTest {
 protected:
  // The built font when there is one, else the same fit made here.
  static std::string font_path(const std::vector<Glyph>& reference) {
    // The built file is taken whenever it can be opened; its contents are not checked at this
    // point.
    const std::string built = std::string(RC_BINARY_DIR) + "/data/HAN_G16.FNT";
    if (std::ifstream(built)) return built;
    const auto bytes = han_font_bytes(fit_han_font(reference));
    const std::string made = ::testing::TempDir() + "/composition_HAN_G16.FNT";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller opens the path to read it.
    std::ofstream(made, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return made;
  }
};

TEST_F(Composition, LibraryDrawingAgainstUnifont) {
  HexFont hex;
  std::string error;
  ASSERT_TRUE(load_hex(RC_UNIFONT_HEX, hex, error)) << error;
  std::vector<Glyph> reference;
  ASSERT_TRUE(reference_syllables(hex, reference, error)) << error;
  const std::string path = font_path(reference);
  // The library loads the same file that is parsed into font below, so a difference between the
  // two drawings cannot come from different components.
  ASSERT_EQ(tessera::read_font_user_han(path.c_str()), 0) << path;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  HanFont font;
  ASSERT_TRUE(han_font_from_bytes(bytes.data(), bytes.size(), font));

  // Each syllable drawn by the library in a clean cell of the screen.
  tessera::_page_number = 0;
  std::uint8_t* page = tessera::page_pointer(0);
  std::vector<Glyph> drawn(kSyllables);
  int unlike_tool = 0;
  for (int s = 0; s < kSyllables; ++s) {
    std::string utf8, johab;
    // Code points from U+AC00 on take three UTF-8 bytes carrying 4, 6 and 6 bits: U+AC00 becomes
    // EA B0 80.
    const char32_t cp = 0xAC00 + s;
    utf8 += static_cast<char>(0xE0 | cp >> 12);
    utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    ASSERT_TRUE(utf8_to_johab(utf8, johab));
    // Clearing the 16 x 16 cell, on rows 320 bytes apart, keeps ink of the previous syllable from
    // being counted in this one.
    for (int r = 0; r < 16; ++r) std::memset(page + r * 320, 0, 16);
    tessera::make_str(0, 0, johab.c_str(), 15, 0);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (page[r * 320 + c] == 15) drawn[s].rows[r] |= static_cast<std::uint16_t>(0x8000 >> c);
    // Mismatches are counted, not asserted one by one, so the loop still fills drawn for the
    // measurement below.
    if (!(drawn[s] == compose(font, s))) ++unlike_tool;
  }
  // The tool's sheets show what the game shows.
  EXPECT_EQ(unlike_tool, 0);

  const auto c = measure_composition(drawn, reference);
  std::printf(
      "composition: %d of %d syllables exact (%.1f%%), %.2f differing pixels on average,\n"
      "             closest two drawings %d pixels apart (U+%04X and U+%04X)\n",
      c.exact, kSyllables, 100.0 * c.exact / kSyllables, c.mean_difference, c.min_distance,
      0xAC00 + c.closest_a, 0xAC00 + c.closest_b);
  RecordProperty("exact", c.exact);
  // Scaled by 100 to keep two decimals in an integer property: a mean of 6.25 is recorded as 625.
  RecordProperty("mean_difference_x100", static_cast<int>(c.mean_difference * 100));
  RecordProperty("min_distance", c.min_distance);
  EXPECT_GE(c.min_distance, 1) << "two syllables are drawn alike";
  EXPECT_LE(c.mean_difference, 6.7);
  // Integer arithmetic rounds the two fifths down: 11172 syllables would require 4468 exact ones.
  EXPECT_GE(c.exact, kSyllables * 2 / 5);
}

}  // namespace
}  // namespace tools
