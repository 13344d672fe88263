// Raw palette files, palette-set files and overlay-table files: statuses, offsets, and files cut
// short or lying about their contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/graph.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/files.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using Bytes = std::vector<std::uint8_t>;

// Fifteen characters, so with its ending zero it exactly fills the 16-byte field at the start of a
// file.
constexpr char kId[] = "Tessera OverLab";

Bytes palette_of(int seed) {
  Bytes p(kPaletteBytes);
  // Seeds that differ modulo 64 give different palettes, so a load from a neighbouring index is
  // noticed.
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = static_cast<std::uint8_t>((i * 3 + seed) % 64);
  return p;
}

Bytes id_bytes(const char* id = kId) {
  Bytes b(16, 0);
  std::memcpy(b.data(), id, std::min<std::size_t>(std::strlen(id), 16));
  return b;
}

// `count` is what the header claims and `stored` is how many palettes really follow, so a file can
// contradict itself. The header takes 18 bytes, and palette k starts at 18 + 768 * k.
Bytes palette_set(int count, int stored, const char* id = kId) {
  Bytes b = id_bytes(id);
  b.push_back(0);
  b.push_back(static_cast<std::uint8_t>(count));
  for (int k = 0; k < stored; ++k) {
    const Bytes p = palette_of(k);
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

Bytes picture(int seed) {
  Bytes p(kPageBytes);
  // Each row has 200 equal pixels, then 120 that change from one to the next, so the coder meets
  // both long runs and pixels that do not repeat.
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = static_cast<std::uint8_t>(i % 320 < 200 ? seed + i / 320 : i * 13);
  return p;
}

// An overlay file; coded_length is the header's field, picture the bytes stored after the tables.
Bytes overlay(bool coded, std::size_t coded_length, const Bytes& stored, const char* id = kId) {
  // The header is 20 bytes: identification, a zero, the coded length with its low byte first, and
  // the coded flag. The palette, the table and the picture follow in that order, with the picture
  // at offset 1556.
  Bytes b = id_bytes(id);
  b.push_back(0);
  b.push_back(static_cast<std::uint8_t>(coded_length));
  b.push_back(static_cast<std::uint8_t>(coded_length >> 8));
  b.push_back(coded ? 1 : 0);
  const Bytes pal = palette_of(20), table = palette_of(41);
  b.insert(b.end(), pal.begin(), pal.end());
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), stored.begin(), stored.end());
  return b;
}

Bytes coded_picture(const Bytes& pixels) {
  Bytes out(kCodedBufferBytes);
  // The buffer is allocated at full size because the coded length is known only afterwards; it is
  // then cut to that length.
  const std::uint16_t n = incode_stream(pixels.data(), out.data());
  EXPECT_GT(n, 0);
  out.resize(n);
  return out;
}

class PaletteFilesTest : public ScreenTest {
 protected:
  void TearDown() override {
    // Pages are closed before the base class takes its own set-up down. This also runs after tests
    // that never called init_page.
    close_page();
    ScreenTest::TearDown();
  }
  // Built from iterators, so zero bytes within the data do not end the string.
  void put(const Bytes& b) { write_file("pal.dat", std::string(b.begin(), b.end())); }
  static Bytes shown() {
    return Bytes(pc::Machine::current()->dac(), pc::Machine::current()->dac() + kPaletteBytes);
  }
};

TEST_F(PaletteFilesTest, WritePaletteSavesTheDisplayNotTheReference) {
  const Bytes display = palette_of(5);
  change_palette(display.data());
  // The reference is made unlike the display, so the saved bytes tell which of the two was
  // written.
  std::fill(_palette, _palette + kPaletteBytes, 1);
  write_palette("saved.pal");
  const int h = pc::raw_open("saved.pal");
  ASSERT_GE(h, 0);
  // Larger than a palette, so extra bytes in the file would be read and fail the comparison.
  Bytes got(1000);
  got.resize(static_cast<std::size_t>(pc::raw_read(h, got.data(), got.size())));
  pc::raw_close(h);
  EXPECT_EQ(got, display);
  // It has no identification.
  std::uint8_t pal[kPaletteBytes], table[kPaletteBytes];
  EXPECT_EQ(load_palette("saved.pal", 0), kPaletteFileNotOverLab);
  EXPECT_EQ(load_overlab("saved.pal", 0, pal, table), kPaletteFileNotOverLab);
  // A name that cannot be created writes nothing and reports nothing.
  write_palette("no/such/dir/x.pal");
}

TEST_F(PaletteFilesTest, LoadPaletteStatusesAndOffsets) {
  struct Case {
    const char* what;
    Bytes file;  // empty: no file
    std::uint16_t index;
    std::uint8_t status;
  };
  // The header's count decides, not the file size: index 3 is refused with a count of 3 although a
  // fourth palette is stored. Index 254 begins at byte 195090, beyond 16 bits. An empty vector
  // means no file, so the shortest file here holds one byte.
  const Case cases[] = {
      {"no file", {}, 0, kPaletteFileNoFile},
      {"wrong id", palette_set(3, 3, "Tessera Picture"), 0, kPaletteFileNotOverLab},
      {"id not ended",
       [] {
         Bytes b = palette_set(3, 3);
         // Byte 15 is the zero that ends the identification; the fifteen characters before it
         // still match, yet the file must be refused.
         b[15] = 'X';
         return b;
       }(),
       0, kPaletteFileNotOverLab},
      {"empty file", Bytes{0}, 0, kPaletteFileNotOverLab},
      {"count 0", palette_set(0, 2), 0, kPaletteFileNoIndex},
      {"index at the count", palette_set(3, 4), 3, kPaletteFileNoIndex},
      {"index far beyond", palette_set(3, 3), 60000, kPaletteFileNoIndex},
      {"first", palette_set(3, 3), 0, kPaletteFileDone},
      {"last of 3", palette_set(3, 3), 2, kPaletteFileDone},
      {"last of 255", palette_set(255, 255), 254, kPaletteFileDone},
  };
  for (const Case& c : cases) {
    const char* name = c.file.empty() ? "missing.dat" : "pal.dat";
    if (!c.file.empty()) put(c.file);
    // Seed 60 matches none of the palettes loaded here (0, 2, and 254, which equals 62), so a load
    // that wrote nothing cannot pass for a successful one.
    const Bytes before = palette_of(60);
    change_palette(before.data());
    const Bytes reference(_palette, _palette + kPaletteBytes);
    EXPECT_EQ(load_palette(name, c.index), c.status) << c.what;
    EXPECT_EQ(shown(), c.status == kPaletteFileDone ? palette_of(c.index) : before) << c.what;
    EXPECT_EQ(Bytes(_palette, _palette + kPaletteBytes), reference) << c.what;
  }
  recover_palette();
  EXPECT_EQ(shown(), Bytes(_palette, _palette + kPaletteBytes));
}

TEST_F(PaletteFilesTest, APaletteCutShortKeepsTheDisplaysOtherEntries) {
  Bytes file = palette_set(2, 2);
  // Leaves 468 bytes of the second palette: entries 0 to 155 come from the file, and 156 to 255
  // stay as displayed. The status is still done.
  file.resize(file.size() - 300);
  put(file);
  const Bytes before = palette_of(60);
  change_palette(before.data());
  ASSERT_EQ(load_palette("pal.dat", 1), kPaletteFileDone);
  Bytes expected = palette_of(1);
  std::copy(before.begin() + (kPaletteBytes - 300), before.end(),
            expected.begin() + (kPaletteBytes - 300));
  EXPECT_EQ(shown(), expected);
}

TEST_F(PaletteFilesTest, OverlayFilesFillTheArraysAndThePage) {
  const Bytes pixels = picture(3);
  const Bytes coded = coded_picture(pixels);
  Bytes coded_and_more = coded;
  // Bytes after the coded length must not be decoded as part of the picture.
  coded_and_more.insert(coded_and_more.end(), 500, 0x7F);
  // The stream's first half: the pixels it does not reach keep the page's.
  const std::size_t half = coded.size() / 2;
  // Starts with the same 0x55 that fills the page before each load, so pixels the shortened stream
  // does not reach compare equal.
  Bytes half_decoded(kPageBytes, 0x55);
  decode_stream(coded.data(), half, half_decoded.data());
  struct Case {
    const char* what;
    Bytes file;
    std::uint8_t page;
    Bytes expected;  // the page afterwards
  };
  const Case cases[] = {
      {"raw", overlay(false, 0, pixels), 0, pixels},
      {"raw, off screen", overlay(false, 0, pixels), 2, pixels},
      {"raw, page beyond 3", overlay(false, 0, pixels), 9, pixels},
      {"raw cut short", overlay(false, 0, Bytes(pixels.begin(), pixels.begin() + 1000)), 0,
       [&] {
         Bytes e(kPageBytes, 0x55);
         std::copy_n(pixels.begin(), 1000, e.begin());
         return e;
       }()},
      {"coded", overlay(true, coded.size(), coded_and_more), 0, pixels},
      {"coded length short of the stream", overlay(true, half, coded), 1, half_decoded},
      {"coded length past the file",
       overlay(true, 65535, Bytes(coded.begin(), coded.begin() + half)), 0, half_decoded},
      {"coded length 0", overlay(true, 0, coded), 0, Bytes(kPageBytes, 0x55)},
  };
  // Pages 1 and 2 must exist before the loop fills them through page_pointer.
  ASSERT_EQ(init_page(2), 0);
  for (const Case& c : cases) {
    put(c.file);
    // A page number above 3 means page 0, so the case with page 9 is checked there.
    const std::uint8_t target = c.page > 3 ? 0 : c.page;
    std::fill_n(page_pointer(target), kPageBytes, 0x55);
    const Bytes display = shown();
    std::uint8_t pal[kPaletteBytes] = {}, table[kPaletteBytes] = {};
    ASSERT_EQ(load_overlab("pal.dat", c.page, pal, table), kPaletteFileDone) << c.what;
    EXPECT_EQ(Bytes(pal, pal + kPaletteBytes), palette_of(20)) << c.what;
    EXPECT_EQ(Bytes(table, table + kPaletteBytes), palette_of(41)) << c.what;
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), page_pointer(target))) << c.what;
    EXPECT_EQ(shown(), display) << c.what << ": the palette is not shown";
  }
}

TEST_F(PaletteFilesTest, RefusedOrEmptyOverlayFilesChangeNothing) {
  const Bytes pixels = picture(9);
  const Bytes coded = coded_picture(pixels);
  struct Case {
    const char* what;
    Bytes file;
    bool no_memory;
    std::uint8_t status;
  };
  // A file with only the identification is accepted, but it has nothing to fill the arrays or the
  // page with.
  const Case cases[] = {
      {"no file", {}, false, kPaletteFileNoFile},
      {"wrong id", overlay(false, 0, pixels, "Tessera OverLaB"), false, kPaletteFileNotOverLab},
      {"header only", id_bytes(), false, kPaletteFileDone},
      {"no memory for the coded picture", overlay(true, coded.size(), coded), true,
       kPaletteFileNoMemory},
  };
  for (const Case& c : cases) {
    if (!c.file.empty()) put(c.file);
    fill_page(0x55);
    std::uint8_t pal[kPaletteBytes], table[kPaletteBytes];
    std::fill_n(pal, kPaletteBytes, 3);
    std::fill_n(table, kPaletteBytes, 4);
    // Set right before the load, so that the allocation to fail is the loader's own. The checks
    // below then require that the arrays are still unfilled when memory runs out.
    if (c.no_memory) fail_next_alloc();
    EXPECT_EQ(load_overlab(c.file.empty() ? "missing.dat" : "pal.dat", 0, pal, table), c.status)
        << c.what;
    EXPECT_TRUE(std::all_of(pal, pal + kPaletteBytes, [](std::uint8_t b) { return b == 3; }))
        << c.what;
    EXPECT_TRUE(std::all_of(table, table + kPaletteBytes, [](std::uint8_t b) { return b == 4; }))
        << c.what;
    EXPECT_TRUE(std::all_of(page(), page() + kPageBytes, [](std::uint8_t b) { return b == 0x55; }))
        << c.what;
  }
}

}  // namespace
