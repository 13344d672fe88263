// The run-length decoder on streams cut short anywhere: the pixels the data held are drawn,
// and not one pixel past them, however the runs before the cut were written: by the decoder
// (with masked stores where the CPU has them) and by its loop of whole words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lib/coder.h"
#include "lib/coder_loops.h"
#include "lib/short_runs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kBefore = 0xEE;

// Short runs and single pixels, with a long run and a long stretch now and then.
Bytes scene() {
  Bytes p(tessera::kPagePixels);
  std::uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (std::size_t i = 0; i < p.size();) {
    const std::size_t kind = next() % 8;
    const std::size_t n = kind == 0 ? 100 + next() % 60 : kind == 1 ? 1 : 2 + next() % 20;
    const auto colour = static_cast<std::uint8_t>(next() % 200);
    for (std::size_t k = 0; k < n && i < p.size(); ++k) {
      p[i++] = kind == 2 ? static_cast<std::uint8_t>(next() % 200) : colour;
    }
  }
  return p;
}

using Decoder = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t*);

struct Loop {
  const char* name;
  Decoder decode;
};
// The test's name in the listing, in place of the function's address.
void PrintTo(const Loop& loop, std::ostream* os) {
  *os << loop.name;
}

class GraphDecodeCut : public testing::TestWithParam<Loop> {};

TEST_P(GraphDecodeCut, DrawsWhatTheDataHoldsAndNothingPastIt) {
  const Bytes picture = scene();
  Bytes coded(tessera::kCodedBufferBytes);
  coded.resize(tessera::incode_stream(picture.data(), coded.data()));
  ASSERT_GT(coded.size(), 1000u);
  std::size_t previous = 0;
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 0; cut < coded.size(); cut += cut < 600 ? 1 : 37) cuts.push_back(cut);
  cuts.push_back(coded.size());
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Bytes page(tessera::kPagePixels, kBefore);
    const Bytes data(coded.begin(), coded.begin() + cut);
    const std::size_t drawn = GetParam().decode(data.data(), data.size(), page.data());
    EXPECT_GE(drawn, previous);
    previous = drawn;
    ASSERT_TRUE(std::equal(page.begin(), page.begin() + drawn, picture.begin()));
    for (std::size_t i = drawn; i < page.size(); ++i) ASSERT_EQ(page[i], kBefore) << i;
  }
  EXPECT_EQ(previous, tessera::kPagePixels);
}

// Control 0x80, a stretch of 129 pixels, which the coder never makes, amid a stream long enough
// for the fast loops.
TEST_P(GraphDecodeCut, AStretchOf129IsWritten) {
  auto run_of_128 = [](Bytes& stream, std::uint8_t colour) {
    stream.push_back(0x81);
    stream.push_back(colour);
  };
  Bytes stream;
  for (int i = 0; i < 3; ++i) run_of_128(stream, 5);
  stream.push_back(0x80);
  for (int i = 0; i < 129; ++i) stream.push_back(static_cast<std::uint8_t>(10 + i));
  for (int i = 0; i < 60; ++i) run_of_128(stream, 6);
  Bytes page(tessera::kPagePixels, kBefore);
  const std::size_t end = 3 * 128 + 129 + 60 * 128;
  EXPECT_EQ(GetParam().decode(stream.data(), stream.size(), page.data()), end);
  EXPECT_EQ(page[383], 5);
  for (int i = 0; i < 129; ++i) ASSERT_EQ(page[384 + i], 10 + i) << i;
  EXPECT_EQ(page[513], 6);
  EXPECT_EQ(page[end - 1], 6);
  EXPECT_EQ(page[end], kBefore);
}

INSTANTIATE_TEST_SUITE_P(Loops, GraphDecodeCut,
                         testing::Values(Loop{"Dispatched", &tessera::decode_stream},
                                         Loop{"Words", &tessera::detail::decode_stream_words}),
                         [](const testing::TestParamInfo<Loop>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
