// The run-length coding of whole pages, on plain buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lib/graph.h"

namespace {

using tessera::decode_pcx_stream;
using tessera::decode_stream;
using tessera::incode_stream;
using tessera::kCodedBufferBytes;
using tessera::kPagePixels;
using Bytes = std::vector<std::uint8_t>;

Bytes page_of(std::uint8_t colour) {
  return Bytes(kPagePixels, colour);
}

// A page in which no pixel equals the one after it.
Bytes restless_page() {
  Bytes page(kPagePixels);
  for (std::size_t i = 0; i < kPagePixels; ++i) page[i] = static_cast<std::uint8_t>(i % 3);
  return page;
}

struct Coded {
  std::uint16_t length;
  Bytes bytes;
};

Coded code(const Bytes& page) {
  Bytes out(kCodedBufferBytes, 0xEE);
  const std::uint16_t n = incode_stream(page.data(), out.data());
  return {n, out};
}

Bytes decode(const Bytes& stream, std::uint8_t fill = 0x5A) {
  Bytes page = page_of(fill);
  decode_stream(stream.data(), stream.size(), page.data());
  return page;
}

TEST(Incode, OneColourPageIsFiveHundredRunsOf128) {
  const Coded c = code(page_of(9));
  ASSERT_EQ(c.length, 1000);
  for (std::size_t g = 0; g < 500; ++g) {
    EXPECT_EQ(c.bytes[2 * g], 0x81) << g;
    EXPECT_EQ(c.bytes[2 * g + 1], 9) << g;
  }
}

TEST(Incode, PageWithoutEqualNeighboursDoesNotPay) {
  EXPECT_EQ(code(restless_page()).length, 0);
}

TEST(Incode, LiteralGroupsStopAt128AndBeforeARun) {
  // 129 pixels that differ from their successors, then a run of 5, then colour 7 to the end.
  Bytes page = page_of(7);
  for (std::size_t i = 0; i < 129; ++i) page[i] = static_cast<std::uint8_t>(100 + i % 2);
  for (std::size_t i = 129; i < 134; ++i) page[i] = 1;
  const Coded c = code(page);
  ASSERT_GT(c.length, 0);
  EXPECT_EQ(c.bytes[0], 0x7F);  // 128 literal pixels
  EXPECT_EQ(c.bytes[1], 100);
  EXPECT_EQ(c.bytes[128], 101);
  EXPECT_EQ(c.bytes[129], 0x00);  // the 129th alone
  EXPECT_EQ(c.bytes[130], 100);
  EXPECT_EQ(c.bytes[131], 257 - 5);  // the run of five
  EXPECT_EQ(c.bytes[132], 1);
  EXPECT_EQ(c.bytes[133], 0x81);
  EXPECT_EQ(c.bytes[134], 7);
}

TEST(Incode, PixelEqualToItsSuccessorStartsTheRun) {
  Bytes page = page_of(3);
  page[0] = 1;
  page[1] = 2;
  page[2] = 5;
  page[3] = 5;
  const Coded c = code(page);
  EXPECT_EQ(c.bytes[0], 0x01);  // 1, 2
  EXPECT_EQ(c.bytes[3], 0xFF);  // 5, 5
  EXPECT_EQ(c.bytes[4], 5);
  EXPECT_EQ(c.bytes[5], 0x81);
}

TEST(Incode, LastPixelClosesItsGroup) {
  // A run of 128 ends where it is full; the pixels left, 63999 last, close their groups.
  Bytes page = page_of(4);
  page[kPagePixels - 1] = 8;
  const Coded c = code(page);
  // 63999 pixels of 4: 499 runs of 128, one of 127; then a literal of the last pixel.
  ASSERT_EQ(c.length, 499 * 2 + 2 + 2);
  EXPECT_EQ(c.bytes[998], 257 - 127);
  EXPECT_EQ(c.bytes[1000], 0x00);
  EXPECT_EQ(c.bytes[1001], 8);
}

TEST(Incode, RunsOfEveryLengthAroundTheWordSizes) {
  // A run of length L at the start and one ending at the last pixel, between restless pixels.
  for (std::size_t length :
       {2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 100, 127, 128, 129, 191, 192, 200}) {
    Bytes page = restless_page();
    for (std::size_t i = 0; i < length; ++i) page[i] = page[kPagePixels - 1 - i] = 9;
    page[length] = 10;
    page[kPagePixels - 1 - length] = 10;
    Bytes out(kCodedBufferBytes);
    incode_stream(page.data(), out.data());
    EXPECT_EQ(out[0], 257 - std::min<std::size_t>(length, 128)) << length;
    EXPECT_EQ(out[1], 9) << length;
    if (length == 129) {
      EXPECT_LE(out[2], 0x7F);  // the 129th opens a literal group
      EXPECT_EQ(out[3], 9);
    } else if (length > 129) {
      EXPECT_EQ(out[2], 257 - (length - 128)) << length;
    }
    // Restless pages do not pay to code, so the round trip goes through the decoder alone.
    Bytes runs = page_of(0);
    for (std::size_t i = 0; i < length; ++i) runs[i] = runs[kPagePixels - 1 - i] = 9;
    runs[length] = 10;
    const Coded c = code(runs);
    ASSERT_GT(c.length, 0) << length;
    EXPECT_EQ(decode(Bytes(c.bytes.begin(), c.bytes.begin() + c.length)), runs) << length;
  }
}

TEST(Incode, RoundTripsPages) {
  std::vector<Bytes> pages = {page_of(0), page_of(255)};
  Bytes mixed(kPagePixels);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < kPagePixels; ++i) {
    seed = seed * 1103515245 + 12345;
    // Runs of random length and colour, and stretches of noise.
    mixed[i] =
        (i / 97) % 2 ? static_cast<std::uint8_t>(seed >> 16) : static_cast<std::uint8_t>(i / 300);
  }
  pages.push_back(mixed);
  for (const Bytes& page : pages) {
    const Coded c = code(page);
    ASSERT_GT(c.length, 0);
    EXPECT_EQ(decode(Bytes(c.bytes.begin(), c.bytes.begin() + c.length)), page);
  }
}

TEST(Incode, StopsOnceTheCodingReaches64000Bytes) {
  // Mostly noise: the coder stops once 64000 bytes are written and stays inside its buffer.
  Bytes page = restless_page();
  for (std::size_t i = 0; i < 100; ++i) page[i] = 0;
  Bytes out(kCodedBufferBytes + 16, 0xEE);
  EXPECT_EQ(incode_stream(page.data(), out.data()), 0);
  for (std::size_t i = kCodedBufferBytes; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
}

struct GroupCase {
  const char* name;
  Bytes stream;
  std::size_t pixels;  // pixels written from pixel 0
  std::uint8_t first;  // their colour at pixel 0
  std::uint8_t last;   // and at the last one written
};

// The case's name in the test's listing, in place of its bytes.
void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeGroups : public testing::TestWithParam<GroupCase> {};

TEST_P(DecodeGroups, WritesTheGroupsPixels) {
  const GroupCase& c = GetParam();
  Bytes page = page_of(0x5A);
  EXPECT_EQ(decode_stream(c.stream.data(), c.stream.size(), page.data()), c.pixels);
  EXPECT_EQ(page[0], c.first);
  EXPECT_EQ(page[c.pixels - 1], c.last);
  if (c.pixels < kPagePixels) {
    EXPECT_EQ(page[c.pixels], 0x5A);
  }
}

Bytes literal(std::uint8_t control) {
  Bytes s{control};
  for (int i = 0; i <= control; ++i) s.push_back(static_cast<std::uint8_t>(i + 1));
  return s;
}

INSTANTIATE_TEST_SUITE_P(ControlBytes, DecodeGroups,
                         testing::Values(GroupCase{"literal_1", literal(0x00), 1, 1, 1},
                                         GroupCase{"literal_128", literal(0x7F), 128, 1, 128},
                                         GroupCase{"literal_129", literal(0x80), 129, 1, 129},
                                         GroupCase{"run_128", {0x81, 0x33}, 128, 0x33, 0x33},
                                         GroupCase{"run_2", {0xFF, 0x44}, 2, 0x44, 0x44}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decode, GroupPastThePageEndIsCut) {
  // 499 runs of 128 leave 128 pixels; a run of 128 then a literal of 129 crossing the end.
  Bytes stream;
  for (int i = 0; i < 499; ++i) stream.insert(stream.end(), {0x81, 1});
  stream.insert(stream.end(), {0xC1, 2});  // 64 pixels
  Bytes tail = literal(0x80);              // 129 pixels, 66 of them fit
  stream.insert(stream.end(), tail.begin(), tail.end());
  stream.insert(stream.end(), {0xFF, 9});  // never read
  Bytes page = page_of(0x5A);
  EXPECT_EQ(decode_stream(stream.data(), stream.size(), page.data()), kPagePixels);
  EXPECT_EQ(page[63871], 1);
  EXPECT_EQ(page[63872], 2);
  EXPECT_EQ(page[63935], 2);
  EXPECT_EQ(page[63936], 1);
  EXPECT_EQ(page[63999], 64);
}

TEST(Decode, StreamEndingEarlyLeavesTheRestOfThePage) {
  const Bytes full = {0x81, 7, 0x03, 1, 2, 3, 4};
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    Bytes stream(full.begin(), full.begin() + cut);
    Bytes page = page_of(0x5A);
    const std::size_t written = decode_stream(stream.data(), stream.size(), page.data());
    const std::size_t expected[] = {0, 0, 128, 128, 129, 130, 131, 132};
    EXPECT_EQ(written, expected[cut]) << cut;
    for (std::size_t i = written; i < 200; ++i) ASSERT_EQ(page[i], 0x5A) << cut << " " << i;
  }
}

TEST(DecodePcx, CountsValuesAndPlainPixels) {
  const Bytes stream = {0xC0, 0x11, 0xC1, 0xD0, 0xBF, 0xC3, 0x05, 0x00};
  Bytes page = page_of(0x5A);
  EXPECT_EQ(decode_pcx_stream(stream.data(), stream.size(), page.data()), 6u);
  const Bytes expected = {0xD0, 0xBF, 0x05, 0x05, 0x05, 0x00, 0x5A};
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 7), expected);
}

TEST(DecodePcx, RunPastThePageEndIsCutAndCountValueMissing) {
  Bytes stream;
  for (int i = 0; i < 1015; ++i) stream.insert(stream.end(), {0xFF, 3});  // 63 pixels each
  stream.insert(stream.end(), {0xFF, 4});                                 // 55 of them fit
  stream.push_back(0x01);                                                 // never read
  Bytes page = page_of(0x5A);
  EXPECT_EQ(decode_pcx_stream(stream.data(), stream.size(), page.data()), kPagePixels);
  EXPECT_EQ(page[63944], 3);
  EXPECT_EQ(page[63945], 4);
  EXPECT_EQ(page[63999], 4);

  const Bytes cut = {0x07, 0xC5};  // a count whose value byte is missing
  page = page_of(0x5A);
  EXPECT_EQ(decode_pcx_stream(cut.data(), cut.size(), page.data()), 1u);
  EXPECT_EQ(page[1], 0x5A);
}

}  // namespace
