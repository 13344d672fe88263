// Image and icon files: statuses, the blocks they give, and malformed files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/image.h"
#include "platform/memory.h"
#include "tests/support/bytes.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;
using Bytes = std::string;
using bytes::put16;
using bytes::put32;

// Describes one image record; seed sets its first pixel, which lets records in one file differ.
struct Record {
  unsigned w, h;
  int seed;
};

// Size words, then pixels rising by 3 from the seed and wrapping at 256. A loaded block has this
// same layout, so tests compare the two directly.
Bytes record(const Record& r) {
  Bytes b(4 + r.w * r.h, '\0');
  put16(b, 0, r.w);
  put16(b, 2, r.h);
  for (unsigned i = 0; i < r.w * r.h; ++i) b[4 + i] = static_cast<char>(r.seed + i * 3);
  return b;
}

// A header with the records behind it, the offset table pointing at them.
Bytes image_file(const std::vector<Record>& records, int count = -1) {
  // The header is 274 bytes: the id, its zero at 15, the count at 17, and from 18 on 64 offsets of
  // four bytes. More than 64 records would write offsets over the first record. A count of 0 or
  // more replaces the true number, for headers that claim something else.
  Bytes b(274, '\0');
  b.replace(0, 15, "Tessera Image__");
  b[17] = static_cast<char>(count < 0 ? records.size() : count);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The offset is read off the file's size before the record is appended, so it is the record's
    // start; the first is 274.
    put32(b, 18 + 4 * i, static_cast<std::uint32_t>(b.size()));
    b += record(records[i]);
  }
  return b;
}

// A file whose one record says w x h but holds only its first pixels: a refusal reads no
// further than the record's head.
Bytes record_head(unsigned w, unsigned h) {
  // The empty record supplies a valid offset and a four-byte head at 274, which is then
  // overwritten with the claimed size.
  Bytes b = image_file({{0, 0, 0}});
  put16(b, 274, w);
  put16(b, 276, h);
  return b + Bytes(22, '\x07');
}

Bytes icon_file(unsigned count, unsigned w, unsigned h) {
  // All icons share the one size at 18, and their pixels follow from 22 on. Icon k holds values
  // from 10 * k to 10 * k + 6, so an icon taken from the wrong place shows. A zero size never
  // reaches the division, as the loop does not run.
  Bytes b(22, '\0');
  b.replace(0, 15, "Tessera Icon___");
  b[17] = static_cast<char>(count);
  put16(b, 18, w);
  put16(b, 20, h);
  for (unsigned i = 0; i < count * w * h; ++i) b += static_cast<char>(i / (w * h) * 10 + i % 7);
  return b;
}

class ImageFiles : public MachineTest {
 protected:
  std::uint8_t sentinel = 0;
  // Starts at the sentinel, so a refused load can be seen to leave it alone.
  std::uint8_t* block = &sentinel;

  std::uint8_t load(const Bytes& file, std::uint16_t index) {
    write_file("t.img", file);
    return load_image_file("t.img", &block, index);
  }
  // Takes the length from the block's own head, so it is meant for use after a successful load.
  Bytes loaded() const {
    return Bytes(reinterpret_cast<const char*>(block),
                 4 + std::size_t{image_width(block)} * image_height(block));
  }
};

TEST_F(ImageFiles, LoadedBlockEqualsItsRecord) {
  // Different sizes put the records at uneven offsets, 274, 284 and 373, so the table has to be
  // followed.
  const std::vector<Record> records = {{3, 2, 1}, {17, 5, 40}, {1, 1, 9}};
  for (std::uint16_t i = 0; i < 3; ++i) {
    ASSERT_EQ(load(image_file(records), i), kImageLoaded);
    EXPECT_EQ(loaded(), record(records[i])) << i;
    pc::far_free(block);
  }
  // With the blocks freed, nothing that the loader used for itself may remain.
  EXPECT_EQ(machine().heap_used(), 0u);
}

TEST_F(ImageFiles, EmptyImageIsAFourByteBlock) {
  // The nonzero side must survive in the head, although there are no pixels.
  for (const Record& r : {Record{0, 5, 0}, Record{5, 0, 0}}) {
    ASSERT_EQ(load(image_file({r}), 0), kImageLoaded);
    EXPECT_EQ(loaded(), record(r));
    pc::far_free(block);
  }
}

// Refusals leave the variable untouched and hold no memory.
TEST_F(ImageFiles, Statuses) {
  Bytes wrong_id = image_file({{2, 2, 0}});
  wrong_id.replace(0, 15, "Tessera Picture");
  Bytes unterminated = image_file({{2, 2, 0}});
  // Byte 15 is the zero that ends the id.
  unterminated[15] = '_';
  Bytes past_end = image_file({{2, 2, 0}});
  put32(past_end, 18, 100000);
  // At 276 bytes the width is there and the height is missing.
  Bytes cut_size = image_file({{2, 2, 0}}).substr(0, 276);
  // A bad id gives kImageNotImage; faults behind the id give kImageNoIndex. The size cases go
  // wrong in 16-bit sums: 256 * 256 becomes 0, 65532 + 4 also becomes 0, and 65535 * 65535 becomes
  // 1. Index 64 is refused even with a count of 200, because the table has 64 entries.
  struct Case {
    const char* name;
    Bytes file;
    std::uint16_t index;
    std::uint8_t status;
  } cases[] = {
      {"wrong id", wrong_id, 0, kImageNotImage},
      {"id without its zero", unterminated, 0, kImageNotImage},
      {"empty file", "", 0, kImageNotImage},
      {"cut in the id", image_file({{2, 2, 0}}).substr(0, 10), 0, kImageNotImage},
      {"index = count", image_file({{2, 2, 0}, {2, 2, 0}}), 2, kImageNoIndex},
      {"count 0", image_file({}), 0, kImageNoIndex},
      {"index above 63", image_file({{2, 2, 0}}, 200), 64, kImageNoIndex},
      {"record past the end", past_end, 0, kImageNoIndex},
      {"size cut short", cut_size, 0, kImageNoIndex},
      {"cut in the table", image_file({{2, 2, 0}}).substr(0, 20), 0, kImageNoIndex},
      {"256 x 256", record_head(256, 256), 0, kImageNoIndex},
      {"65532 pixels", record_head(1, 65532), 0, kImageNoIndex},
      {"65535 x 65535", record_head(65535, 65535), 0, kImageNoIndex},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load(c.file, c.index), c.status) << c.name;
    EXPECT_EQ(block, &sentinel) << c.name;
    EXPECT_EQ(machine().heap_used(), 0u) << c.name;
  }
  EXPECT_EQ(load_image_file("missing.img", &block, 0), kImageNoFile);
  EXPECT_EQ(block, &sentinel);
}

TEST_F(ImageFiles, LargestBlockLoadsAndAShortRecordEndsInZeros) {
  const Bytes full = image_file({{1, 65531, 5}});
  // 65531 pixels and the head make 65535 bytes. The file stops after ten pixels, so the first 14
  // bytes match the record and the rest must be zero.
  ASSERT_EQ(load(full.substr(0, 274 + 4 + 10), 0), kImageLoaded);
  EXPECT_EQ(image_height(block), 65531);
  const Bytes got = loaded();
  EXPECT_EQ(got.substr(0, 14), full.substr(274, 14));
  EXPECT_EQ(got.find_first_not_of('\0', 14), Bytes::npos);
  pc::far_free(block);
}

TEST_F(ImageFiles, NoMemoryLeavesTheVariable) {
  fail_next_alloc();
  EXPECT_EQ(load(image_file({{4, 4, 0}}), 0), kImageNoMemory);
  EXPECT_EQ(block, &sentinel);
}

// All eight entries start at the sentinel, so a test can tell which of them the loader wrote.
class IconFiles : public MachineTest {
 protected:
  std::uint8_t sentinel = 0;
  std::uint8_t* icons[8];
  void SetUp() override {
    for (auto& p : icons) p = &sentinel;
  }
  bool untouched() const {
    for (auto* p : icons)
      if (p != &sentinel) return false;
    return true;
  }
};

TEST_F(IconFiles, FillsTheArrayFromTheFirstWanted) {
  const Bytes file = icon_file(5, 3, 2);
  write_file("t.ico", file);
  // Icons 2, 3 and 4 go to entries 0, 1 and 2. Each block gets its own copy of the shared size,
  // and its pixels come from 22 + (2 + i) * 6.
  ASSERT_EQ(load_icon_file("t.ico", icons, 2, 3), kImageLoaded);
  for (int i = 0; i < 3; ++i) {
    const Bytes got(reinterpret_cast<const char*>(icons[i]), 4 + 6);
    EXPECT_EQ(got.substr(0, 4), file.substr(18, 4)) << i;
    EXPECT_EQ(got.substr(4), file.substr(22 + (2 + i) * 6, 6)) << i;
  }
  EXPECT_EQ(icons[3], &sentinel);
  // The blocks belong to the caller; clear_icon_array releases them, as the heap count below
  // confirms.
  clear_icon_array(icons, 3);
  EXPECT_EQ(machine().heap_used(), 0u);
}

TEST_F(IconFiles, Statuses) {
  Bytes wrong_id = icon_file(5, 3, 2);
  wrong_id.replace(0, 15, "Tessera Image__");
  // first + number may reach the count but not pass it: 2 + 4 is over 5, 5 + 0 is not, 6 + 0 is.
  // In 16 bits 65535 + 2 would shrink to 1 and seem to fit.
  struct Case {
    const char* name;
    Bytes file;
    std::uint16_t first, number;
    std::uint8_t status;
  } cases[] = {
      {"one too many", icon_file(5, 3, 2), 2, 4, kImageNoIndex},
      {"none wanted", icon_file(5, 3, 2), 5, 0, kImageLoaded},
      {"wrong id", wrong_id, 0, 1, kImageNotImage},
      {"cut in the header", icon_file(5, 3, 2).substr(0, 18), 0, 1, kImageNoIndex},
      {"first + number past 16 bits", icon_file(5, 3, 2), 65535, 2, kImageNoIndex},
      {"huge icons", icon_file(1, 256, 256).substr(0, 40), 0, 1, kImageNoIndex},
      // Nothing wanted loads nothing, whatever the rest of the header says.
      {"none wanted of huge icons", icon_file(1, 256, 256).substr(0, 40), 1, 0, kImageLoaded},
      {"none wanted, size cut off", icon_file(5, 3, 2).substr(0, 18), 5, 0, kImageLoaded},
      {"none wanted past the count", icon_file(5, 3, 2), 6, 0, kImageNoIndex},
  };
  for (const Case& c : cases) {
    for (auto& p : icons) p = &sentinel;
    write_file("t.ico", c.file);
    EXPECT_EQ(load_icon_file("t.ico", icons, c.first, c.number), c.status) << c.name;
    EXPECT_TRUE(untouched()) << c.name;
    EXPECT_EQ(machine().heap_used(), 0u) << c.name;
  }
  EXPECT_EQ(load_icon_file("missing.ico", icons, 0, 1), kImageNoFile);
}

TEST_F(IconFiles, IconsCutShortEndInZeros) {
  // The file ends within icon 1: icon 0 is whole, icon 1 has 5 of its 16 pixels and icon 2 has
  // none. As loading starts at icon 1, icons[0] is the partial one.
  write_file("t.ico", icon_file(3, 4, 4).substr(0, 22 + 16 + 5));
  ASSERT_EQ(load_icon_file("t.ico", icons, 1, 2), kImageLoaded);
  // Icon 1 has its first 5 pixels in the file.
  const std::string file = icon_file(3, 4, 4);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(icons[0]) + 4, 5), file.substr(22 + 16, 5));
  EXPECT_EQ(icons[0][4 + 5], 0);
  EXPECT_EQ(icons[1][4], 0);
  clear_icon_array(icons, 2);
}

TEST_F(IconFiles, NoMemoryLeavesTheArrayAndHoldsNothing) {
  write_file("t.ico", icon_file(5, 3, 2));
  // The first block is had, the second not.
  set_heap_limit(4 + 6 + 4);
  // The limit of 14 bytes covers one block of 10 and not a second. The first must be given back
  // and must not stay in the array.
  EXPECT_EQ(load_icon_file("t.ico", icons, 0, 3), kImageNoMemory);
  EXPECT_TRUE(untouched());
  EXPECT_EQ(machine().heap_used(), 0u);
}

}  // namespace
