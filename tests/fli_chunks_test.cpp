// The FLI chunk decoders on their own data: colour packets, and files that lie about their
// chunks (sizes, counts, packets past the data or the page, no memory, cut short anywhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/fli.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "tests/support/fli_file.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using namespace fli_file;

class FliChunksTest : public ScreenTest {
 protected:
  void TearDown() override {
    _first = _second = nullptr;
    _stop = nullptr;
    ScreenTest::TearDown();
  }
  std::uint8_t play(const Bytes& bytes) {
    write_file("anim.fli", std::string(bytes.begin(), bytes.end()));
    return fli_play("anim.fli", 0);
  }
  static Bytes shown(int first, int count) {
    const std::uint8_t* d = pc::Machine::current()->dac();
    return Bytes(d + first * 3, d + (first + count) * 3);
  }
  static Bytes one_frame_file(const std::vector<Chunk>& chunks) { return file({frame(chunks)}); }
};

std::vector<Rgb> ramp(int n, int seed) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; ++i) {
    c.push_back({static_cast<std::uint8_t>((i + seed) % 64), static_cast<std::uint8_t>(i % 61),
                 static_cast<std::uint8_t>((i * 3) % 64)});
  }
  return c;
}

Bytes rgb_bytes(const std::vector<Rgb>& colours) {
  Bytes b;
  for (const Rgb& c : colours) b.insert(b.end(), {c.r, c.g, c.b});
  return b;
}

TEST_F(FliChunksTest, ColourChunksSetTheirEntriesOnTheDisplayOnly) {
  std::fill(_palette, _palette + kPaletteBytes, 9);
  const Bytes before = shown(0, 256);
  // Skip 16, count 2; a second packet is not applied.
  ASSERT_EQ(play(one_frame_file({{colour, colour_chunk({colour_packet(16, ramp(2, 40)),
                                                        colour_packet(0, ramp(5, 1))})}})),
            kFliDone);
  Bytes expected = before;
  const Bytes set = rgb_bytes(ramp(2, 40));
  std::copy(set.begin(), set.end(), expected.begin() + 48);
  EXPECT_EQ(shown(0, 256), expected);
  EXPECT_TRUE(
      std::all_of(_palette, _palette + kPaletteBytes, [](std::uint8_t b) { return b == 9; }));
}

TEST_F(FliChunksTest, ACountOf0SetsAll256EntriesWrappingPastTheLast) {
  const std::vector<Rgb> colours = ramp(256, 7);
  ASSERT_EQ(play(one_frame_file({{colour, colour_chunk({colour_packet(250, colours)})}})),
            kFliDone);
  const Bytes b = rgb_bytes(colours);
  EXPECT_EQ(shown(250, 6), Bytes(b.begin(), b.begin() + 18));
  EXPECT_EQ(shown(0, 250), Bytes(b.begin() + 18, b.end()));
}

TEST_F(FliChunksTest, DecodingStaysInsideTheChunkAndThePage) {
  // Each case is followed in its frame by a colour chunk that sets entry 1, which shows that the
  // file was read on from where the bad chunk ends.
  const Chunk marker{colour, colour_chunk({colour_packet(1, {{11, 22, 33}})})};
  Bytes lc_past_page = lc_chunk(199, {{{250, 127, Bytes(127, 5)}, {0, 127, Bytes(127, 6)}}});
  Bytes lc_past_data = lc_chunk(5, {{{0, 100, Bytes(10, 5)}}});
  // Fifteen lines from row 190, and a count that promises many more.
  Bytes lc_many_lines =
      lc_chunk(190, std::vector<std::vector<LcPacket>>(15, {{0, -20, {3}}}), 65535);
  Bytes lc_no_lines = lc_chunk(0, {{{0, -20, {3}}}}, 0);
  Bytes lc_far_row = lc_chunk(60000, {{{0, -20, {3}}}});
  // Two lines of 255 runs of 127 pixels, past the page's end.
  Bytes brun_long_runs;
  for (std::uint8_t v : {8, 9}) {
    brun_long_runs.push_back(255);
    for (int i = 0; i < 255; ++i) brun_long_runs.insert(brun_long_runs.end(), {127, v});
  }
  Bytes brun_literal_past_data{1, static_cast<std::uint8_t>(-100), 1, 2, 3};
  Bytes brun_zero_counts(1000, 0);  // count 0, then a size of 0: the chunk ends
  Bytes brun_run_without_value{1, 5};
  Bytes colour_cut{1, 0, 4, 3, 10, 20};  // three colours announced, not even one held
  Bytes empty;
  struct Case {
    const char* what;
    Chunk chunk;
    std::size_t painted;  // pixels of the page that the chunk paints, counted from 0x44
  };
  const Case cases[] = {
      {"lc past the page", {lc, lc_past_page}, 70},
      {"lc past its data", {lc, lc_past_data}, 10},
      {"lc lines past the last row", {lc, lc_many_lines}, 200},
      {"lc without lines", {lc, lc_no_lines}, 0},
      {"lc from row 60000", {lc, lc_far_row}, 0},
      {"lc without data", {lc, empty}, 0},
      {"brun past the page", {brun, brun_long_runs}, kPageBytes},
      {"brun literal past its data", {brun, brun_literal_past_data}, 3},
      {"brun with zero counts", {brun, brun_zero_counts}, 0},
      {"brun run without its value", {brun, brun_run_without_value}, 0},
      {"colour cut short", {colour, colour_cut}, 0},
      {"size below the header", {brun, brun_long_runs, 3}, 0},
  };
  for (const Case& c : cases) {
    fill_page(0x44);
    set_palette(1, 0, 0, 0);
    // A size below the chunk header's own is taken as no data: what follows it is not the
    // marker's header, and the frame has no second chunk.
    const bool short_size = c.chunk.size >= 0 && c.chunk.size < 6;
    const Bytes bytes = short_size ? one_frame_file({c.chunk}) : one_frame_file({c.chunk, marker});
    EXPECT_EQ(play(bytes), kFliDone) << c.what;
    const auto painted = static_cast<std::size_t>(
        std::count_if(page(), page() + kPageBytes, [](std::uint8_t b) { return b != 0x44; }));
    EXPECT_EQ(painted, c.painted) << c.what;
    if (!short_size) {
      EXPECT_EQ(shown(1, 1), (Bytes{11, 22, 33})) << c.what;
    }
  }
}

TEST_F(FliChunksTest, ChunksLongerThan65535BytesAreReadPastAsAWhole) {
  // A brun chunk of 70000 data bytes: one full picture, then padding the player cannot hold.
  Bytes picture(kPageBytes);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 7);
  Bytes data = brun_chunk(picture.data());
  ASSERT_LT(data.size(), 65535u);
  data.resize(70000, 0);
  ASSERT_EQ(
      play(one_frame_file({{brun, data}, {colour, colour_chunk({colour_packet(2, {{1, 2, 3}})})}})),
      kFliDone);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), page()));
  EXPECT_EQ(shown(2, 1), (Bytes{1, 2, 3}));
}

TEST_F(FliChunksTest, AChunkWhoseBufferCannotBeHadIsSkipped) {
  fill_page(0x44);
  Bytes picture(kPageBytes, 0x12);
  fail_next_alloc();
  ASSERT_EQ(play(one_frame_file({{brun, brun_chunk(picture.data())},
                                 {colour, colour_chunk({colour_packet(3, {{4, 5, 6}})})}})),
            kFliDone);
  EXPECT_TRUE(std::all_of(page(), page() + kPageBytes, [](std::uint8_t b) { return b == 0x44; }));
  EXPECT_EQ(shown(3, 1), (Bytes{4, 5, 6}));
}

TEST_F(FliChunksTest, AFileCutShortAnywhereEndsWithoutHarm) {
  Bytes picture(kPageBytes);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i / 97);
  const Bytes whole =
      file({frame({{colour, colour_chunk({colour_packet(0, ramp(20, 3))})},
                   {brun, brun_chunk(picture.data())}}),
            frame({{lc, lc_chunk(3, {{{4, 3, {1, 2, 3}}, {1, -9, {4}}}, {{0, 2, {5, 6}}}})},
                   {black, {}}})});
  for (std::size_t cut = 0; cut < whole.size(); cut += cut < 400 ? 1 : 97) {
    const std::uint8_t result = play(Bytes(whole.begin(), whole.begin() + cut));
    EXPECT_EQ(result, cut < 6 ? kFliNotFli : kFliBadFrame) << cut;
  }
}

TEST_F(FliChunksTest, AStopHookOnAFileWithoutFramesHeaderLoopsOnTheFirstFrame) {
  static int stops;
  stops = 0;
  _stop = [] { return static_cast<std::uint8_t>(++stops == 5); };
  ASSERT_EQ(play(file({frame({{black, {}}})}, 0)), kFliDone);
  EXPECT_EQ(stops, 5);
}

}  // namespace
