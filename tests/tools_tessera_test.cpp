/*
 * Drives the tessera tool in-process through run_tessera and checks its exit status, its two
 * output strings and the files it leaves in a scratch directory. Most round trips start from
 * palette indices, write them as PNG, pack them, then compare both the unpacked PNGs and the
 * parsed container with what went in. Malformed containers are built byte by byte from a header
 * helper and fed to list and unpack. The remaining tests cover refused arguments and inputs, help
 * texts, dithering and the size of font sheets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "lib/palette.h"
#include "tests/support/bytes.h"
#include "tests/support/scratch.h"
#include "tools/core/colour_map.h"
#include "tools/core/johab.h"
#include "tools/core/png_io.h"
#include "tools/core/tessera_cli.h"
#include "tools/core/tessera_files.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, and the tool run in-process.
class Tessera : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Both strings are emptied first, so what a test finds in them comes from this command alone.
  int run(std::vector<std::string> args) {
    out_.clear(), err_.clear();
    return run_tessera(args, out_, err_);
  }

  // An image of default-palette colours: index (x + 3y) % 255, and 255 where transparent.
  static std::vector<std::uint8_t> indices(int w, int h, bool with_transparent) {
    // The modulo keeps opaque pixels within 0 to 254, so 255, the transparent index, appears only
    // in the left three columns and only when asked for.
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        v[y * w + x] =
            with_transparent && x < 3 ? 255 : static_cast<std::uint8_t>((x + 3 * y) % 255);
    return v;
  }

  // What packing makes of such an image: colours the palette holds twice take the first entry.
  static std::vector<std::uint8_t> mapped(const std::vector<std::uint8_t>& idx, int w, int h) {
    // Compare packed pixels with this, not with the raw indices: two entries of equal colour
    // cannot be told apart once the image has been a PNG. Comparisons of RGBA pixels do not need
    // it.
    return map_colours(indices_to_rgba(idx.data(), w, h, tessera::default_palette),
                       tessera::default_palette, Dither::kNone);
  }

  // Returns the full path, so the result can go straight into an argument list. A failed write is
  // recorded but does not stop the test, as ASSERT is not allowed in a function that returns a
  // value.
  std::string png(const std::string& name, const std::vector<std::uint8_t>& idx, int w, int h) {
    const Rgba rgba = indices_to_rgba(idx.data(), w, h, tessera::default_palette);
    std::string error;
    EXPECT_TRUE(write_png(path(name), rgba, error)) << error;
    return path(name);
  }

  Rgba read(const std::string& p) {
    Rgba rgba;
    std::string error;
    EXPECT_TRUE(read_png(p, rgba, error)) << error;
    return rgba;
  }

  void write_bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a command reads it.
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }

  std::vector<std::uint8_t> read_bytes(const std::string& p) {
    // A file that cannot be opened gives an empty vector and no failure here; the parse or size
    // check that follows reports it.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  scratch::Dir dir_{"rc-tessera"};
  std::string out_, err_;
};

TEST_F(Tessera, PicturesRoundTripThroughTheDefaultPalette) {
  const auto busy = indices(320, 200, true);
  std::vector<std::uint8_t> flat(64000, 40);
  const std::string a = png("busy.png", busy, 320, 200), b = png("flat.png", flat, 320, 200);
  ASSERT_EQ(run({"pack-pictures", path("p.gpg"), a, b}), 0) << err_;
  // Unpacked files are named after the container's stem with a two-digit index, p.gpg giving
  // p_00.png and p_01.png.
  ASSERT_EQ(run({"unpack", path("p.gpg"), path("out")}), 0) << err_;
  EXPECT_EQ(read(path("out/p_00.png")).pixels, read(a).pixels);
  EXPECT_EQ(read(path("out/p_01.png")).pixels, read(b).pixels);

  // The flat picture is coded in 500 runs of 128; the busy one pays no coding and stays raw.
  TesseraFile file;
  std::string error;
  ASSERT_TRUE(parse_tessera_file(read_bytes(path("p.gpg")), file, error)) << error;
  ASSERT_EQ(file.pictures.size(), 2u);
  EXPECT_FALSE(file.pictures[0].coded);
  EXPECT_TRUE(file.pictures[1].coded);
  // Each run takes two bytes, a count and a colour, so 500 runs make 1000 bytes.
  EXPECT_EQ(file.pictures[1].coded_length, 1000);
  // The busy picture uses almost the whole palette, duplicates included, so it is compared after
  // mapping; the flat one uses a single index that maps to itself.
  EXPECT_EQ(file.pictures[0].pixels, mapped(busy, 320, 200));
  EXPECT_EQ(file.pictures[1].pixels, flat);

  ASSERT_EQ(run({"list", path("p.gpg")}), 0) << err_;
  EXPECT_NE(out_.find("picture file, 2 pictures"), std::string::npos) << out_;
  // The first record starts right behind the 274-byte header.
  EXPECT_NE(out_.find("0: at 274, 320 x 200, raw, no palette"), std::string::npos) << out_;
  EXPECT_NE(out_.find("coded in 1000 bytes, no palette"), std::string::npos) << out_;
}

TEST_F(Tessera, PicturesCarryTheGivenPaletteWhenAsked) {
  std::vector<std::uint8_t> pal(768);
  // Components run from 0 to 63, the largest value a palette may hold. Four neighbouring entries
  // share each grey: 0 to 3 are all 0, 4 to 7 are all 1.
  for (int i = 0; i < 256; ++i) pal[3 * i] = pal[3 * i + 1] = pal[3 * i + 2] = i / 4;
  write_bytes("grey.pal", pal);
  std::vector<std::uint8_t> idx(64000);
  // Uses only multiples of 4, the first entry of each group of equal greys, so that mapping
  // returns the same index. As 252 is itself a multiple of 4, the wrap keeps this true: column 130
  // gives 65 * 4 = 260, then 8. The highest index is 248, well short of the transparent 255.
  for (int i = 0; i < 64000; ++i) idx[i] = static_cast<std::uint8_t>((i % 320) / 2 * 4 % 252);
  const Rgba rgba = indices_to_rgba(idx.data(), 320, 200, pal.data());
  std::string error;
  ASSERT_TRUE(write_png(path("g.png"), rgba, error));
  // The two options do different work: --palette names the colours to match against,
  // --with-palette stores them in the file.
  ASSERT_EQ(run({"pack-pictures", "--with-palette", "--palette", path("grey.pal"), path("g.gpg"),
                 path("g.png")}),
            0)
      << err_;
  TesseraFile file;
  ASSERT_TRUE(parse_tessera_file(read_bytes(path("g.gpg")), file, error)) << error;
  ASSERT_TRUE(file.pictures[0].has_palette);
  EXPECT_EQ(
      std::vector<std::uint8_t>(file.pictures[0].palette.begin(), file.pictures[0].palette.end()),
      pal);
  EXPECT_EQ(file.pictures[0].pixels, idx);
  // No palette is passed here, so the colours have to come from the one stored in the file.
  ASSERT_EQ(run({"unpack", path("g.gpg"), path("out")}), 0) << err_;
  EXPECT_EQ(read(path("out/g_00.png")).pixels, rgba.pixels);
}

TEST_F(Tessera, ImagesAndIconsRoundTripWithTransparency) {
  // An odd width and a one-pixel column catch any assumption about even or aligned rows.
  const std::string a = png("a.png", indices(17, 9, true), 17, 9);
  const std::string b = png("b.png", indices(1, 30, false), 1, 30);
  ASSERT_EQ(run({"pack-images", path("s.img"), a, b}), 0) << err_;
  ASSERT_EQ(run({"unpack", path("s.img"), path("out")}), 0) << err_;
  EXPECT_EQ(read(path("out/s_00.png")).pixels, read(a).pixels);
  EXPECT_EQ(read(path("out/s_01.png")).pixels, read(b).pixels);
  TesseraFile file;
  std::string error;
  ASSERT_TRUE(parse_tessera_file(read_bytes(path("s.img")), file, error)) << error;
  EXPECT_EQ(file.images[0].pixels, mapped(indices(17, 9, true), 17, 9));
  EXPECT_EQ(file.images[0].pixels[0], 255);  // where the PNG was clear
  ASSERT_EQ(run({"list", path("s.img")}), 0);
  EXPECT_NE(out_.find("image file, 2 images"), std::string::npos) << out_;
  // The first record is 4 bytes of size and 17 * 9 = 153 pixels, so the second starts at 274 + 157
  // = 431.
  EXPECT_NE(out_.find("1: at 431, 1 x 30"), std::string::npos) << out_;

  const std::string c = png("c.png", indices(8, 8, true), 8, 8);
  const std::string d = png("d.png", indices(8, 8, false), 8, 8);
  // The first icon is given again as the third, so the checks below also show that repeats are
  // kept and the order holds.
  ASSERT_EQ(run({"pack-icons", path("i.ico"), c, d, c}), 0) << err_;
  // Icons have no offset table: a 22-byte header, then 8 * 8 = 64 bytes for each icon.
  EXPECT_EQ(read_bytes(path("i.ico")).size(), 22u + 3 * 64);
  ASSERT_EQ(run({"unpack", path("i.ico"), path("icons")}), 0) << err_;
  EXPECT_EQ(read(path("icons/i_02.png")).pixels, read(c).pixels);
  EXPECT_EQ(read(path("icons/i_01.png")).pixels, read(d).pixels);
  ASSERT_EQ(run({"list", path("i.ico")}), 0);
  EXPECT_NE(out_.find("icon file, 3 icons of 8 x 8"), std::string::npos) << out_;
}

TEST_F(Tessera, DitheringMixesColoursWhereNearestTakesOne) {
  Rgba grey;
  grey.width = 32, grey.height = 32;
  grey.pixels.assign(32 * 32 * 4, 255);
  // Only red and green are lowered; blue and alpha keep 255. Every pixel is thus the same opaque
  // colour, and more than one index in the result can come only from dithering.
  for (std::size_t i = 0; i < 32 * 32; ++i) grey.pixels[i * 4] = grey.pixels[i * 4 + 1] = 120;
  for (Dither d : {Dither::kNone, Dither::kOrdered, Dither::kDiffuse}) {
    const auto v = map_colours(grey, tessera::default_palette, d);
    // The set drops repeats, so its size is the number of different palette entries used.
    const std::set<std::uint8_t> used(v.begin(), v.end());
    if (d == Dither::kNone)
      EXPECT_EQ(used.size(), 1u);
    else
      EXPECT_GT(used.size(), 1u);
    EXPECT_EQ(used.count(255), 0u);  // an opaque pixel never turns transparent
  }
}

// The bytes come from a plain function pointer, so the lambdas in the table must not capture
// anything; each file is built only when its test runs. The message is a fragment to be found in
// the error.
struct Malformed {
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
  const char* message;
};
// The case's name in the test's listing, in place of its bytes.
void PrintTo(const Malformed& m, std::ostream* os) {
  *os << m.name;
}

// Builds the header shared by picture and image files: 16 bytes of identification, the count at
// byte 17, then 64 offsets of four bytes from byte 18, and 18 + 64 * 4 = 274. The copy reads 16
// bytes, so id needs 15 characters plus its terminator. Offsets stay 0 until a caller sets them.
std::vector<std::uint8_t> header(const char* id, int count) {
  std::vector<std::uint8_t> h(274, 0);
  std::memcpy(h.data(), id, 16);
  h[17] = static_cast<std::uint8_t>(count);
  return h;
}
// A file of one record, right after the header, that starts with these bytes.
std::vector<std::uint8_t> one_record(const char* id, std::initializer_list<std::uint8_t> record) {
  auto h = header(id, 1);
  // Slot 0 of the offset table points at the first byte behind the header.
  bytes::put32(h, 18, 274);
  h.resize(274 + record.size());
  std::copy(record.begin(), record.end(), h.begin() + 274);
  return h;
}

// Each entry breaks one thing and keeps what is read before it valid, so the error names that
// fault and not an earlier one. When adding a case, keep the identification and count correct
// unless they are what is being tested.
const Malformed kMalformed[] = {
    {"Empty", [] { return std::vector<std::uint8_t>{}; }, "no Tessera identification"},
    {"WrongId", [] { return header("Tessera Picturf", 0); }, "no Tessera identification"},
    {"TruncatedHeader",
     [] {
       // The identification and count survive the cut, so the file is still recognised as a
       // picture file.
       auto h = header("Tessera Picture", 1);
       h.resize(100);
       return h;
     },
     "too short for a picture file header (100 bytes)"},
    {"CountAbove64", [] { return header("Tessera Image__", 65); }, "image count 65 is above 64"},
    {"OffsetPastEnd",
     [] {
       // So close to the top of 32 bits that adding 16 to it would wrap to 0; the offset has to be
       // refused before a record size is added.
       auto h = header("Tessera Picture", 1);
       bytes::put32(h, 18, 0xFFFFFFF0u);
       return h;
     },
     "picture 0: offset 4294967280 is past the end of the file (274 bytes)"},
    {"RawPictureCut",
     [] {
       // The four zero bytes of the record header mean raw pixels and no palette, which leaves
       // 1000 of the 320 * 200 = 64000 pixels.
       auto h = header("Tessera Picture", 1);
       bytes::put32(h, 18, 274);
       h.resize(274 + 4 + 1000);
       return h;
     },
     "picture 0: 64000 raw pixels, the file holds 1000"},
    {"CodedLengthPastEnd",
     [] {
       // A picture record starts with the coded length, low byte first, then a flag for coding and
       // a flag for a palette. Here the length claims 65535 with two bytes left.
       return one_record("Tessera Picture", {0xFF, 0xFF, 1, 0, 0x81, 7});
     },
     "picture 0: 65535 bytes of coded data, the file holds 2"},
    {"CodedDataShort",
     [] {
       // The length is right this time, but the two bytes are a single run of 128 pixels.
       return one_record("Tessera Picture", {2, 0, 1, 0, 0x81, 7});
     },
     "the coded data ends after 128 of 64000 pixels"},
    {"PaletteCut",
     [] {
       // Raw and with the palette flag set, yet only two bytes follow where a palette needs 768.
       return one_record("Tessera Picture", {0, 0, 0, 1, 5, 5});
     },
     "the palette is cut short"},
    {"HugeImage",
     [] {
       // An image record starts with width and height, two bytes each. Their product, 4294836225,
       // must be refused for its size, although the pixels are missing as well.
       return one_record("Tessera Image__", {0xFF, 0xFF, 0xFF, 0xFF});
     },
     "image 0: 65535 x 65535 pixels do not fit one block"},
    {"ImagePixelsCut",
     [] {
       // 10 x 10 with the low bytes first, then three pixels instead of 100.
       return one_record("Tessera Image__", {10, 0, 10, 0, 1, 2, 3});
     },
     "image 0: 100 pixels, the file holds 3"},
    {"IconsCut",
     [] {
       // The count is at byte 17, the width at 18 and the height at 20. 3 * 4 * 4 is 48, and 10
       // bytes follow the 22 of the header.
       std::vector<std::uint8_t> h(22 + 10, 0);
       std::memcpy(h.data(), "Tessera Icon___", 16);
       h[17] = 3, h[18] = 4, h[20] = 4;
       return h;
     },
     "3 icons of 4 x 4 need 48 bytes, the file holds 10"},
    {"IconHeaderCut",
     [] {
       // Ends after the count, four bytes before the header does, so the width and height cannot
       // be read.
       std::vector<std::uint8_t> h(18, 0);
       std::memcpy(h.data(), "Tessera Icon___", 16);
       return h;
     },
     "too short for an icon file header"},
};

// Tessera already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class MalformedFile : public Tessera, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedFile, GetsOneClearLineAndFailure) {
  write_bytes("bad.bin", GetParam().bytes());
  for (const char* cmd : {"list", "unpack"}) {
    // One side is a std::string so that the text is compared and not two pointers. Only unpack
    // takes an output directory.
    const int status = cmd == std::string("list") ? run({cmd, path("bad.bin")})
                                                  : run({cmd, path("bad.bin"), path("out")});
    EXPECT_EQ(status, 1) << cmd;
    // Pins the start of the line to the tool's name and the file's path. The search begins at 9,
    // the length of "tessera: ", so it finds the colon after the path; the rest of the message is
    // copied from err_ and checked by the next line.
    EXPECT_EQ(err_, "tessera: " + path("bad.bin") + ": " + err_.substr(err_.find(": ", 9) + 2))
        << err_;
    EXPECT_NE(err_.find(GetParam().message), std::string::npos) << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedFile, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tessera, BadInputsToThePackersAreRefused) {
  const std::string small = png("small.png", indices(10, 10, false), 10, 10);
  const std::string other = png("other.png", indices(9, 10, false), 9, 10);
  write_bytes("junk.png", {1, 2, 3, 4});
  write_bytes("short.pal", std::vector<std::uint8_t>(700, 0));
  const char id[] = "Tessera Picture";  // its identification and nothing more
  // sizeof counts the terminator, so the file holds all 16 bytes of the identification.
  write_bytes("cut.gpg", std::vector<std::uint8_t>(id, id + sizeof id));
  // One more than the largest component, 63, in an otherwise full-length palette.
  std::vector<std::uint8_t> bright(768, 64);
  write_bytes("bright.pal", bright);
  // Status 2 stands for a command line that is wrong in itself, status 1 for one that is well
  // formed but names an input the tool cannot use.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"pack-pictures", path("o.gpg"), small}, 1, "a picture is 320 x 200, this PNG is 10 x 10"},
      {{"pack-icons", path("o.ico"), small, other}, 1, "icons share one size, 10 x 10"},
      {{"pack-images", path("o.img"), path("junk.png")}, 1, "junk.png: not a readable PNG"},
      {{"pack-images", path("o.img"), path("missing.png")}, 1, "missing.png: not a readable PNG"},
      {{"pack-images", "--palette", path("short.pal"), path("o.img"), small},
       1,
       "a palette needs 768 bytes, the file holds 700"},
      {{"pack-images", "--palette", path("bright.pal"), path("o.img"), small},
       1,
       "byte 0 is 64, above the largest component 63"},
      {{"pack-images", "--dither", "wild", path("o.img"), small}, 2, "unknown dithering wild"},
      {{"pack-images", path("o.img")}, 2, "needs OUT and at least one PNG"},
      {{"pack-images", "--scale", "2", path("o.img"), small}, 2, "unknown option --scale"},
      {{"list"}, 2, "list: needs one FILE"},
      {{"list", path("none.gpg")}, 1, "none.gpg: cannot be opened"},
      {{"frobnicate"}, 2, "unknown command frobnicate"},
      {{"font-sheet", path("small.png"), path("o.png")}, 1, "is no font file"},
      {{"pack-fli", path("o.fli"), small}, 1, "a frame is 320 x 200, this PNG is 10 x 10"},
      {{"pack-fli", path("o.fli"), path("cut.gpg")}, 1, "cut.gpg: "},
      {{"pack-fli", "--speed", "70000", path("o.fli"), small}, 2, "--speed takes 0 to 65535"},
      {{"pack-fli", "--speed", "x", path("o.fli"), small}, 2, "--speed takes 0 to 65535"},
      {{"pack-fli", path("o.fli")}, 2, "needs OUT.fli and at least one input"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(err_.rfind("tessera: ", 0), 0u) << err_;
  }
  // Every input is a good PNG, so the number of them, one above the limit, is the only reason to
  // refuse.
  std::vector<std::string> many{"pack-images", path("o.img")};
  for (int i = 0; i < 65; ++i) many.push_back(small);
  EXPECT_EQ(run(many), 1);
  EXPECT_NE(err_.find("65 inputs, a file holds at most 64"), std::string::npos) << err_;
  // Every pack-images run above aimed at this name, so one check shows that no refused run left a
  // file behind.
  EXPECT_FALSE(fs::exists(path("o.img")));
}

TEST_F(Tessera, EveryCommandHasHelp) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out_.find("pack-pictures"), std::string::npos);
  // No arguments at all counts as a usage error, unlike a request for help.
  EXPECT_EQ(run({}), 2);
  for (const char* cmd :
       {"pack-pictures", "pack-images", "pack-icons", "pack-fli", "unpack", "list", "font-sheet"}) {
    EXPECT_EQ(run({cmd, "--help"}), 0) << cmd;
    // Help goes to the normal output and must open with the usage line of that very command.
    EXPECT_EQ(out_.rfind(std::string("usage: tessera ") + cmd, 0), 0u) << out_;
    EXPECT_TRUE(err_.empty()) << err_;
  }
}

TEST_F(Tessera, FontSheetsShowEveryGlyph) {
  // Three fonts with different glyph sizes: 1504 bytes are 94 glyphs of 16, and 224 are 7 glyphs
  // of 32.
  std::vector<std::uint8_t> han(5888, 0), eng(1504, 0xFF), special(224, 0x80);
  han[0] = 0x80;  // one pixel of the first initial
  write_bytes("h.fnt", han);
  write_bytes("e.fnt", eng);
  write_bytes("s.fnt", special);
  ASSERT_EQ(run({"font-sheet", "--scale", "1", path("h.fnt"), path("h.png")}), 0) << err_;
  const Rgba h = read(path("h.png"));
  // A cell is a 16-pixel glyph and a gap of 2, and the sheet adds 2 more for its margin: 28 * 18 +
  // 2 = 506.
  EXPECT_EQ(h.width, 28 * 18 + 2);  // the finals' row is the longest
  EXPECT_EQ(h.height, 9 * 18 + 2);
  // The first glyph starts at column 2, row 2, behind the margin. Its top bit is the leftmost
  // pixel, so that pixel is black and the next one is white.
  EXPECT_EQ(h.pixels[(2 * h.width + 2) * 4], 0);  // ink is black
  EXPECT_EQ(h.pixels[(2 * h.width + 3) * 4], 255);
  ASSERT_EQ(run({"font-sheet", "--scale", "3", path("e.fnt"), path("e.png")}), 0) << err_;
  const Rgba e = read(path("e.png"));
  // English glyphs are 8 wide, so a cell is 10, with 16 cells in a row; 94 glyphs need 6 rows. The
  // scale applies to the margin too: 162 * 3 = 486.
  EXPECT_EQ(e.width, (16 * 10 + 2) * 3);
  EXPECT_EQ(e.height, (6 * 18 + 2) * 3);
  ASSERT_EQ(run({"font-sheet", path("s.fnt"), path("s.png")}), 0) << err_;
  // Without --scale the sheet is drawn at twice its size: (7 * 18 + 2) * 2 = 256.
  EXPECT_EQ(read(path("s.png")).width, (7 * 18 + 2) * 2);
  ASSERT_EQ(run({"font-sheet", "--text", "가A/나", "--english", path("e.fnt"), path("h.fnt"),
                 path("t.png")}),
            0)
      << err_;
  // The slash in the text starts a new row and is not drawn, hence two rows. The letter A comes
  // from the font given with --english.
  EXPECT_EQ(read(path("t.png")).height, (2 * 18 + 2) * 2);
  // The common syllables: 2350 of them, 가 to 힝, 50 a row.
  const auto common = common_syllables();
  ASSERT_EQ(common.size(), 2350u);
  EXPECT_EQ(common.front(), U'가');
  EXPECT_EQ(common.back(), U'힝');
  ASSERT_EQ(run({"font-sheet", "--common", "--scale", "1", path("h.fnt"), path("c.png")}), 0);
  // 2350 syllables at 50 a row fill 47 rows exactly.
  EXPECT_EQ(read(path("c.png")).height, 47 * 18 + 2);
  EXPECT_EQ(read(path("c.png")).width, 50 * 18 + 2);
  // An English font where a Hangul one is needed is recognised by its size.
  EXPECT_EQ(run({"font-sheet", "--text", "가", path("e.fnt"), path("t.png")}), 1);
  EXPECT_NE(err_.find("a Hangul font needs 5888 bytes, the file holds 1504"), std::string::npos);
}

}  // namespace
}  // namespace tools
