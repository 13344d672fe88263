// The font loaders: what each status leaves loaded, prefixes, long names and short files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/hangul.h"
#include "platform/files.h"
#include "tests/support/hangul_fonts.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;
using hangul_fixture::filled;
using hangul_fixture::kHangulFileBytes;

// Writes font files that each hold a single repeated byte, runs the loaders and reads the global
// tables back to tell which file filled them. Every font kind and selection has its own byte, so
// three values sum up a load: Hangul, English and special. A failed load can leave earlier tables
// filled, and the tables outlive a test, so they are cleared around each test and again before
// cases that must start empty.
bool all(const std::uint8_t* table, std::size_t n, std::uint8_t value) {
  for (std::size_t i = 0; i < n; ++i)
    if (table[i] != value) return false;
  return true;
}

// Which fill each table holds: 0 = as before (zero), else the file's fill byte.
struct Loaded {
  std::uint8_t hangul, english, special;
  friend bool operator==(const Loaded&, const Loaded&) = default;
};

// The casts make the fills print as numbers; a std::uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& os, const Loaded& l) {
  return os << "{" << int(l.hangul) << "," << int(l.english) << "," << int(l.special) << "}";
}

class Fonts : public MachineTest {
 protected:
  void SetUp() override { hangul_fixture::clear_fonts(); }
  void TearDown() override {
    hangul_fixture::clear_fonts();
    pc::set_installed_fonts_folder("");
  }

  // Every font file in dir (relative to the data directory), each filled with its own byte:
  // Hangul selection n with 0x10 + n, English selection n with 0x20 + n, the special font 0x30.
  void write_fonts(const std::string& dir = "") {
    // The directory is put straight in front of the file names, so it must end in a slash.
    if (!dir.empty()) std::filesystem::create_directories(data_dir() + "/" + dir);
    // Selections count from 1 and the name tables from 0; selection 0 is kept free to mean that
    // the loaded font stays.
    for (unsigned n = 1; n <= 3; ++n)
      write_file(dir + han_font_names[n - 1], filled(kHangulFileBytes, 0x10 + n));
    for (unsigned n = 1; n <= 4; ++n)
      write_file(dir + eng_font_names[n - 1], filled(kEnglishBytes, 0x20 + n));
    write_file(dir + "SPECIAL.FNT", filled(kSpecialBytes, 0x30));
  }
  void remove(const std::string& name) { std::filesystem::remove(data_dir() + "/" + name); }

  static std::uint8_t fill_of(const std::uint8_t* table, std::size_t n) {
    return all(table, n, table[0]) ? table[0] : 0xEE;  // 0xEE: mixed
  }
  static Loaded loaded() {
    // One file fills all three Hangul tables, so they count as loaded only when they share one
    // fill.
    const std::uint8_t h = fill_of(_hangul1, kHangul1Bytes);
    const bool same = all(_hangul2, kHangul2Bytes, h) && all(_hangul3, kHangul3Bytes, h);
    // The typed 0xEE keeps the conditional a std::uint8_t; a plain literal would make it an int,
    // which the braces refuse to narrow.
    return {same ? h : std::uint8_t{0xEE}, fill_of(_english, kEnglishBytes),
            fill_of(_special, kSpecialBytes)};
  }
};

TEST_F(Fonts, StatusesAndWhatEachLeavesLoaded) {
  struct Case {
    const char* what;
    std::uint16_t han, eng;
    const char* missing;  // a file removed first, or null
    std::uint8_t status;
    Loaded loaded;
  };
  // Fonts load in the order Hangul, English, special, and the first failure ends the load with its
  // number. Without the English file the status is 2, the Hangul tables already hold 0x11 and the
  // special font is never reached.
  const Case cases[] = {
      {"the game's fonts", 1, 4, nullptr, 0, {0x11, 0x24, 0x30}},
      {"other selections", 3, 2, nullptr, 0, {0x13, 0x22, 0x30}},
      {"keep both", 0, 0, nullptr, 0, {0, 0, 0x30}},
      {"keep the English font", 2, 0, nullptr, 0, {0x12, 0, 0x30}},
      {"keep the Hangul font", 0, 3, nullptr, 0, {0, 0x23, 0x30}},
      {"no Hangul font", 1, 4, "HAN_G16.FNT", 1, {0, 0, 0}},
      {"no English font", 1, 4, "ENG_O16.FNT", 2, {0x11, 0, 0}},
      {"no special font", 1, 4, "SPECIAL.FNT", 3, {0x11, 0x24, 0}},
      {"keep both, no special font", 0, 0, "SPECIAL.FNT", 3, {0, 0, 0}},
      {"Hangul selection beyond the table", 4, 1, nullptr, 1, {0, 0, 0}},
      {"English selection beyond the table", 1, 5, nullptr, 2, {0x11, 0, 0}},
      {"selection 65535", 0xFFFF, 1, nullptr, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hangul_fixture::clear_fonts();
    // Writes the whole set again because an earlier case may have removed a file.
    write_fonts();
    if (c.missing != nullptr) remove(c.missing);
    EXPECT_EQ(read_font(c.han, c.eng, ""), c.status);
    EXPECT_EQ(loaded(), c.loaded);
  }
}

TEST_F(Fonts, PrefixGoesInFrontOfEveryName) {
  write_fonts("fonts/");
  EXPECT_EQ(read_font(1, 1, "fonts/"), 0);
  EXPECT_EQ(loaded(), (Loaded{0x11, 0x21, 0x30}));
  hangul_fixture::clear_fonts();
  EXPECT_EQ(read_font(1, 1, ""), 1);  // not in the current directory
}

// The name is built in 80 bytes: prefix and name of at most 79 characters.
TEST_F(Fonts, LongPrefixes) {
  struct Case {
    std::size_t prefix_length;  // every font name is 11 characters
    std::uint16_t han, eng;
    std::uint8_t status;
  };
  // 68 + 11 = 79 characters fit in 80 bytes with the terminating zero; 69 + 11 do not. The status
  // names the first font asked for: with Hangul kept it is 2, with both kept 3.
  const Case cases[] = {
      {68, 1, 1, 0}, {69, 1, 1, 1}, {69, 0, 1, 2}, {69, 0, 0, 3}, {300, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix_length);
    hangul_fixture::clear_fonts();
    std::string prefix;
    while (prefix.size() + 11 <= c.prefix_length) prefix += "dddddddddd/";
    // The remainder goes in front so that the prefix still ends in a slash. For 68 that is "pp"
    // before six pieces of 11, and no directory name grows long.
    prefix.insert(0, c.prefix_length - prefix.size(), 'p');
    ASSERT_EQ(prefix.size(), c.prefix_length);
    // The files exist even for prefixes that are too long, so a failure comes from the length and
    // not from a missing file.
    write_fonts(prefix);
    EXPECT_EQ(read_font(c.han, c.eng, prefix.c_str()), c.status);
    if (c.status != 0) {
      EXPECT_EQ(loaded(), (Loaded{0, 0, 0}));
    }
  }
}

TEST_F(Fonts, UserFontsByFullName) {
  write_fonts("my/");
  EXPECT_EQ(read_font_user_han((data_dir() + "/my/HAN_M16.FNT").c_str()), 0);
  EXPECT_EQ(read_font_user_eng("my/ENG_I16.FNT"), 0);
  EXPECT_EQ(loaded(), (Loaded{0x12, 0x23, 0}));
  // Both user loaders report failure as 1, and a failed call leaves the fonts loaded above as they
  // were.
  EXPECT_EQ(read_font_user_han("HAN_M16.FNT"), 1);
  EXPECT_EQ(read_font_user_eng("nothing.fnt"), 1);
  EXPECT_EQ(read_font_user_han(""), 1);
  EXPECT_EQ(loaded(), (Loaded{0x12, 0x23, 0}));
}

// Short files fill their tables as far as they go; longer ones are read only so far.
TEST_F(Fonts, FilesOfOtherLengths) {
  // The first 3648 bytes fill _hangul1 and the other 100 run on into _hangul2; _hangul3 gets
  // nothing.
  write_file("HAN_G16.FNT", filled(3648 + 100, 0x41));
  write_file("ENG_G16.FNT", filled(10, 0x42));
  write_file("SPECIAL.FNT", filled(kSpecialBytes + 5000, 0x43));
  EXPECT_EQ(read_font(1, 1, ""), 0);
  EXPECT_TRUE(all(_hangul1, kHangul1Bytes, 0x41));
  EXPECT_TRUE(all(_hangul2, 100, 0x41));
  EXPECT_TRUE(all(_hangul2 + 100, kHangul2Bytes - 100, 0));
  EXPECT_TRUE(all(_hangul3, kHangul3Bytes, 0));
  EXPECT_TRUE(all(_english, 10, 0x42));
  EXPECT_TRUE(all(_english + 10, kEnglishBytes - 10, 0));
  EXPECT_TRUE(all(_special, kSpecialBytes, 0x43));

  // An empty file still counts as success and leaves the contents of the previous load in place.
  write_file("HAN_M16.FNT", "");
  write_file("ENG_M16.FNT", "");
  EXPECT_EQ(read_font(2, 2, ""), 0);
  EXPECT_TRUE(all(_hangul1, kHangul1Bytes, 0x41));
  EXPECT_TRUE(all(_english, 10, 0x42));

  // One byte more than the first two tables hold, so exactly the first byte of _hangul3 is set.
  write_file("HAN_P16.FNT", filled(kHangul1Bytes + kHangul2Bytes + 1, 0x44));
  EXPECT_EQ(read_font_user_han("HAN_P16.FNT"), 0);
  EXPECT_EQ(_hangul3[0], 0x44);
  EXPECT_TRUE(all(_hangul3 + 1, kHangul3Bytes - 1, 0));
}

// The library's installed fonts stand in for the files a program does not ship, by their bare
// names only; a program's own file wins.
TEST_F(Fonts, InstalledFontsStandInForMissingOnes) {
  write_fonts("installed/");
  pc::set_installed_fonts_folder((data_dir() + "/installed").c_str());
  EXPECT_EQ(read_font(1, 1, ""), kFontDone);
  EXPECT_EQ(loaded(), (Loaded{0x11, 0x21, 0x30}));

  hangul_fixture::clear_fonts();
  write_file("SPECIAL.FNT", filled(kSpecialBytes, 0x55));
  EXPECT_EQ(read_font(2, 4, ""), kFontDone);
  EXPECT_EQ(loaded(), (Loaded{0x12, 0x24, 0x55}));

  hangul_fixture::clear_fonts();
  EXPECT_EQ(read_font(1, 1, "elsewhere/"), kFontNoHangul);
  EXPECT_EQ(read_font_user_eng("ENG_O16.FNT"), 0);
  EXPECT_EQ(loaded().english, 0x24);

  pc::set_installed_fonts_folder("");
  remove("SPECIAL.FNT");
  EXPECT_EQ(read_font(1, 1, ""), kFontNoHangul);
}

}  // namespace
