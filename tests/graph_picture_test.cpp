// Picture files and PCX-coded files drawn into pages, and the coder over pages: statuses,
// palettes, and files cut short or lying about their contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/graph.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/memory.h"
#include "platform/vga.h"
#include "tests/support/bytes.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using Bytes = std::vector<std::uint8_t>;
using bytes::put16;
using bytes::put32;

constexpr std::uint8_t kBack = 0x40;
constexpr std::size_t kHeader = 274;

Bytes header(std::uint8_t count, const std::vector<std::uint32_t>& offsets,
             const char* id = "Tessera Picture") {
  Bytes h(kHeader, 0);
  std::memcpy(h.data(), id, std::min<std::size_t>(std::strlen(id), 16));
  h[17] = count;
  for (std::size_t i = 0; i < offsets.size() && i < 64; ++i) put32(h, 18 + 4 * i, offsets[i]);
  return h;
}

struct Picture {
  Bytes pixels;  // 64000 raw, or the coded stream when coded
  bool coded;
  Bytes palette;     // empty: none
  int coded_length;  // -1: the stream's size
};

Picture raw(const Bytes& page, const Bytes& palette = {}) {
  return {page, false, palette, -1};
}
Picture packed(const Bytes& stream, const Bytes& palette = {}, int coded_length = -1) {
  return {stream, true, palette, coded_length};
}

Bytes record(const Picture& p) {
  Bytes r(4, 0);
  put16(r, 0, p.coded_length >= 0 ? p.coded_length : static_cast<int>(p.pixels.size()));
  r[2] = p.coded ? 1 : 0;
  r[3] = p.palette.empty() ? 0 : 1;
  r.insert(r.end(), p.palette.begin(), p.palette.end());
  r.insert(r.end(), p.pixels.begin(), p.pixels.end());
  return r;
}

// The pictures' records after the header, in reverse order, so that the table is followed.
Bytes picture_file(const std::vector<Picture>& pictures) {
  std::vector<Bytes> records;
  for (const Picture& p : pictures) records.push_back(record(p));
  std::vector<std::uint32_t> offsets(pictures.size());
  Bytes body;
  for (std::size_t i = pictures.size(); i-- > 0;) {
    offsets[i] = static_cast<std::uint32_t>(kHeader + body.size());
    body.insert(body.end(), records[i].begin(), records[i].end());
  }
  Bytes file = header(static_cast<std::uint8_t>(pictures.size()), offsets);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A page with runs and detail, different for each seed.
Bytes scene(int seed) {
  Bytes page(kPageBytes);
  for (std::size_t i = 0; i < kPageBytes; ++i) {
    const std::size_t y = i / 320, x = i % 320;
    page[i] = static_cast<std::uint8_t>(x < 100 ? seed + y / 10 : (x * 13 + y * 7 + seed) % 256);
  }
  return page;
}

Bytes coded(const Bytes& page) {
  Bytes out(kCodedBufferBytes);
  out.resize(incode_stream(page.data(), out.data()));
  return out;
}

Bytes palette_of(int seed) {
  Bytes p(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = static_cast<std::uint8_t>((i * 5 + seed) % 64);
  return p;
}

class GraphPicture : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset();
  }
  // The page in the background colour and every colour grey, shown and in the reference copy:
  // as at the start, for the next case of a table.
  void reset() {
    fill_page(kBack);
    std::uint8_t grey[kPaletteBytes];
    std::fill(grey, grey + kPaletteBytes, 33);
    change_palette(grey);
    fix_palette();
    dac_before.assign(dac(), dac() + kPaletteBytes);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    // Loaders change the display only, never the reference copy.
    for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(_palette[i], 33);
  }
  std::string file(const Bytes& bytes, const std::string& name = "test.gpg") {
    return write_file(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes screen_now() const { return Bytes(screen(), screen() + kPageBytes); }
  Bytes dac_now() const { return Bytes(dac(), dac() + kPaletteBytes); }
  bool untouched() const {
    return screen_now() == Bytes(kPageBytes, kBack) && dac_now() == dac_before;
  }
  Bytes dac_before;
};

TEST_F(GraphPicture, Statuses) {
  const Picture one = raw(scene(1));
  const struct {
    const char* name;
    Bytes file;
    std::uint8_t index, status;
  } cases[] = {
      {"drawn", picture_file({one}), 0, kPictureDrawn},
      {"index equal to the count", picture_file({one}), 1, kPictureNoIndex},
      {"no pictures", header(0, {}), 0, kPictureNoIndex},
      {"no pictures, any index", header(0, {}), 9, kPictureNoIndex},
      {"other file", header(1, {kHeader}, "Tessera Image__"), 0, kPictureNotPicture},
      {"no zero after the name", header(1, {kHeader}, "Tessera Picturex"), 0, kPictureNotPicture},
      {"empty file", {}, 0, kPictureNotPicture},
      {"index above 63", header(200, {}), 64, kPictureNoIndex},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(load_picture(file(c.file).c_str(), c.index), c.status) << c.name;
    if (c.status == kPictureDrawn) {
      EXPECT_EQ(screen_now(), one.pixels) << c.name;
    } else {
      EXPECT_TRUE(untouched()) << c.name;
    }
  }
  EXPECT_EQ(load_picture("missing.gpg", 0), kPictureNoFile);
  EXPECT_TRUE(untouched());
}

TEST_F(GraphPicture, RawPictureWithPalette) {
  const Picture p = raw(scene(2), palette_of(3));
  ASSERT_EQ(load_picture(file(picture_file({p})).c_str(), 0), kPictureDrawn);
  EXPECT_EQ(dac_now(), p.palette);
  EXPECT_EQ(screen_now(), p.pixels);
}

TEST_F(GraphPicture, PaletteIsShownBeforeAnyPixelIsDrawn) {
  const struct {
    const char* name;
    Picture picture;
    Bytes page;
  } cases[] = {{"raw", raw(scene(2), palette_of(3)), scene(2)},
               {"coded", packed(coded(scene(4)), palette_of(5)), scene(4)}};
  for (const auto& c : cases) {
    reset();
    const std::string name = file(picture_file({c.picture}));
    // Samples every few microseconds while the loader waits for the retrace and sends the
    // palette: no sample may see a pixel drawn before the whole palette is on the display.
    struct Seen {
      bool stopped = false, pixels_before_palette = false, palette_alone = false;
    };
    auto seen = std::make_shared<Seen>();
    const Bytes before_screen = screen_now();
    const Bytes palette = c.picture.palette;
    std::function<void()> sample;
    sample = [&, seen] {
      if (seen->stopped) return;
      const bool drawn = screen_now() != before_screen;
      const bool shown = dac_now() == palette;
      if (drawn && !shown) seen->pixels_before_palette = true;
      if (!drawn && dac_now() != dac_before) seen->palette_alone = true;
      machine().schedule(machine().now() + pc::MachineTime::from_us(5), sample);
    };
    machine().schedule(machine().now() + pc::MachineTime::from_us(5), sample);
    ASSERT_EQ(load_picture(name.c_str(), 0), kPictureDrawn) << c.name;
    seen->stopped = true;
    EXPECT_FALSE(seen->pixels_before_palette) << c.name;
    EXPECT_TRUE(seen->palette_alone) << c.name;
    EXPECT_EQ(dac_now(), palette) << c.name;
    EXPECT_EQ(screen_now(), c.page) << c.name;
  }
}

TEST_F(GraphPicture, PicturesByIndexCodedAndRaw) {
  const std::vector<Picture> pictures = {raw(scene(1)), packed(coded(scene(2))),
                                         packed(coded(scene(3)), palette_of(4)),
                                         raw(scene(5), palette_of(6))};
  const std::string name = file(picture_file(pictures));
  const int seeds[] = {1, 2, 3, 5};
  for (std::uint8_t i = 0; i < 4; ++i) {
    ASSERT_EQ(load_picture(name.c_str(), i), kPictureDrawn) << int(i);
    EXPECT_EQ(screen_now(), scene(seeds[i])) << int(i);
  }
  EXPECT_EQ(dac_now(), palette_of(6));
  // A picture without a palette leaves the display's colours alone.
  ASSERT_EQ(load_picture(name.c_str(), 1), kPictureDrawn);
  EXPECT_EQ(dac_now(), palette_of(6));
}

TEST_F(GraphPicture, DrawsIntoTheCurrentPage) {
  ASSERT_EQ(init_page(1), 0);
  _page_number = 1;
  const Picture p = packed(coded(scene(7)));
  EXPECT_EQ(load_picture(file(picture_file({p})).c_str(), 0), kPictureDrawn);
  _page_number = 0;
  EXPECT_EQ(Bytes(page_pointer(1), page_pointer(1) + kPageBytes), scene(7));
  EXPECT_EQ(screen_now(), Bytes(kPageBytes, kBack));
  close_page();
}

TEST_F(GraphPicture, CountAbove64) {
  Bytes f = picture_file({raw(scene(1))});
  f[17] = 255;  // the table still has 64 entries
  put32(f, 18 + 4 * 63, kHeader);
  const std::string name = file(f);
  EXPECT_EQ(load_picture(name.c_str(), 63), kPictureDrawn);
  reset();
  EXPECT_EQ(load_picture(name.c_str(), 64), kPictureNoIndex);
  EXPECT_EQ(load_picture(name.c_str(), 255), kPictureNoIndex);
  EXPECT_TRUE(untouched());
}

TEST_F(GraphPicture, RecordsPastTheEndAreNotInTheFile) {
  Bytes f = picture_file({raw(scene(1)), raw(scene(2))});
  const std::uint32_t size = static_cast<std::uint32_t>(f.size());
  for (std::uint32_t offset : {size, size - 3, size + 1000, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    reset();
    put32(f, 18 + 4, offset);
    EXPECT_EQ(load_picture(file(f).c_str(), 1), kPictureNoIndex) << offset;
    EXPECT_TRUE(untouched()) << offset;
  }
}

TEST_F(GraphPicture, CutShortAnywhere) {
  // A coded picture with a palette, cut at and around every boundary of its parts and then
  // all through the stream: whatever was read is drawn, nothing else is touched, and nothing is
  // read past what the file holds.
  const Bytes page = scene(8);
  const Picture p = packed(coded(page), palette_of(9));
  const Bytes whole = picture_file({p});
  const std::size_t palette_at = kHeader + 4;
  const std::size_t data_at = palette_at + kPaletteBytes;
  std::set<std::size_t> cuts;
  for (std::size_t cut = 0; cut < 24; ++cut) cuts.insert(cut);  // the name, count, first offset
  for (std::size_t boundary : {kHeader, palette_at, palette_at + kPaletteBytes / 2, data_at}) {
    for (std::size_t cut = boundary - 4; cut <= boundary + 8; ++cut) cuts.insert(cut);
  }
  for (std::size_t cut = data_at; cut < whole.size(); cut += 97) cuts.insert(cut);
  cuts.insert(whole.size() - 1);
  for (const std::size_t cut : cuts) {
    reset();
    const std::uint8_t status =
        load_picture(file(Bytes(whole.begin(), whole.begin() + cut)).c_str(), 0);
    if (cut < 15) {
      EXPECT_EQ(status, kPictureNotPicture) << cut;
    } else if (cut < kHeader + 4) {
      EXPECT_EQ(status, kPictureNoIndex) << cut;  // no count, or no record head in the file
    } else {
      ASSERT_EQ(status, kPictureDrawn) << cut;
    }
    if (status != kPictureDrawn) {
      EXPECT_TRUE(untouched()) << cut;
      continue;
    }
    // The palette's bytes that were read; the rest of the colours as they were.
    const std::size_t colours = std::min<std::size_t>(cut - (kHeader + 4), kPaletteBytes);
    Bytes expect_dac = dac_before;
    std::copy(p.palette.begin(), p.palette.begin() + colours, expect_dac.begin());
    EXPECT_EQ(dac_now(), expect_dac) << cut;
    // The pixels the stream read so far describes; the rest of the page as it was.
    Bytes expect = Bytes(kPageBytes, kBack);
    const std::size_t got = cut > data_at ? cut - data_at : 0;
    decode_stream(p.pixels.data(), got, expect.data());
    ASSERT_EQ(screen_now(), expect) << cut;
  }
}

TEST_F(GraphPicture, RawPictureCutShortLeavesTheRest) {
  const Bytes page = scene(4);
  Bytes f = picture_file({raw(page)});
  f.resize(f.size() - 1000);
  ASSERT_EQ(load_picture(file(f).c_str(), 0), kPictureDrawn);
  Bytes expect = page;
  std::fill(expect.end() - 1000, expect.end(), kBack);
  EXPECT_EQ(screen_now(), expect);
}

TEST_F(GraphPicture, CodedLengthsThatLie) {
  const Bytes page = scene(5);
  const Bytes stream = coded(page);
  const struct {
    const char* name;
    int coded_length;
    std::size_t stream_bytes;
  } cases[] = {
      {"longer than the file", 65535, stream.size()},
      {"zero", 0, stream.size()},
      {"shorter than the stream", 100, stream.size()},
  };
  for (const auto& c : cases) {
    reset();
    const Picture p =
        packed(Bytes(stream.begin(), stream.begin() + c.stream_bytes), {}, c.coded_length);
    ASSERT_EQ(load_picture(file(picture_file({p})).c_str(), 0), kPictureDrawn) << c.name;
    Bytes expect(kPageBytes, kBack);
    decode_stream(stream.data(), std::min(static_cast<std::size_t>(c.coded_length), c.stream_bytes),
                  expect.data());
    EXPECT_EQ(screen_now(), expect) << c.name;
  }
}

TEST_F(GraphPicture, NoMemoryForTheCodedDataChangesNothing) {
  const Picture p = packed(coded(scene(6)), palette_of(1));
  const std::string name = file(picture_file({p}));
  fail_next_alloc();
  EXPECT_EQ(load_picture(name.c_str(), 0), kPictureNoMemory);
  EXPECT_TRUE(untouched());
  EXPECT_EQ(load_picture(name.c_str(), 0), kPictureDrawn);  // the file was closed
}

TEST_F(GraphPicture, PcxFiles) {
  const struct {
    const char* name;
    Bytes bytes;
    Bytes first;  // the first pixels after drawing
  } cases[] = {
      {"count 0", {0xC0, 0x33, 0x07}, {0x07, kBack}},
      {"colour above 0xBF", {0xC1, 0xD0}, {0xD0, kBack}},
      {"plain pixel", {0xBF, 0x00}, {0xBF, 0x00, kBack}},
      {"run", {0xC3, 0x05}, {0x05, 0x05, 0x05, kBack}},
      {"count without its value", {0x01, 0xC5}, {0x01, kBack}},
      {"empty", {}, {kBack}},
  };
  for (const auto& c : cases) {
    reset();
    const std::string name = file(c.bytes, "test.pcx");
    EXPECT_EQ(pic_data_load(name.c_str()), kPictureDrawn) << c.name;
    EXPECT_EQ(screen_now().at(c.first.size()), kBack) << c.name;
    EXPECT_EQ(Bytes(screen(), screen() + c.first.size()), c.first) << c.name;
    EXPECT_EQ(dac_now(), dac_before) << c.name;
  }
  EXPECT_EQ(pic_data_load("missing.pcx"), kPictureNoFile);
}

TEST_F(GraphPicture, PcxFileLongerThan64KiB) {
  // Runs of 63 to the end of the page, then more bytes than a length of 16 bits holds: the file
  // is read up to 65535 bytes, enough for the page.
  Bytes f;
  for (int i = 0; i < 1016; ++i) f.insert(f.end(), {0xFF, static_cast<std::uint8_t>(i % 0xC0)});
  f.resize(70000, 0x09);
  ASSERT_EQ(pic_data_load(file(f, "big.pcx").c_str()), kPictureDrawn);
  const Bytes s = screen_now();
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[63], 1);
  EXPECT_EQ(s[63999], static_cast<std::uint8_t>(1015 % 0xC0));
}

TEST_F(GraphPicture, PcxNoMemoryChangesNothing) {
  const std::string name = file({0xC3, 0x05}, "test.pcx");
  fail_next_alloc();
  EXPECT_EQ(pic_data_load(name.c_str()), kPictureNoMemory);
  EXPECT_TRUE(untouched());
}

TEST_F(GraphPicture, IncodeAndDecodePages) {
  std::uint8_t* vm = pc::video_memory();
  const Bytes page = scene(3);
  std::copy(page.begin(), page.end(), vm);
  std::uint8_t* buffer = nullptr;
  const std::uint16_t n = incode_picture(&buffer, 0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(n, coded(page).size());
  std::fill(vm, vm + kPageBytes, kBack);
  decode_picture(buffer, 0);
  EXPECT_EQ(screen_now(), page);
  pc::far_free(buffer);

  // A page that does not pay to code: 0, and the buffer is still the caller's.
  for (std::size_t i = 0; i < kPageBytes; ++i) vm[i] = static_cast<std::uint8_t>(i % 2);
  buffer = nullptr;
  EXPECT_EQ(incode_picture(&buffer, 0), 0);
  ASSERT_NE(buffer, nullptr);
  pc::far_free(buffer);

  // No memory: 0, and the caller's variable untouched.
  std::uint8_t marker = 0;
  buffer = &marker;
  fail_next_alloc();
  EXPECT_EQ(incode_picture(&buffer, 0), 0);
  EXPECT_EQ(buffer, &marker);
  std::fill(vm, vm + kPageBytes, kBack);
}

}  // namespace
