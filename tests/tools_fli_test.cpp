// The FLI writer of `tessera pack-fli`, read back by the library's own player: every frame as it
// was given, the colours where they change, raw frames where coding would not be smaller.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/fli.h"
#include "lib/page.h"
#include "tests/support/screen_test.h"
#include "tools/core/fli_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The page after every frame.
std::vector<Bytes>* seen = nullptr;

void on_frame() {
  const std::uint8_t* p = tessera::page_pointer(tessera::_page_number);
  seen->emplace_back(p, p + tessera::kPageBytes);
}

class FliWriterTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    seen = &seen_;
    tessera::_second = on_frame;
  }
  void TearDown() override {
    tessera::_second = nullptr;
    seen = nullptr;
    ScreenTest::TearDown();
  }
  std::vector<Bytes> seen_;
};

std::uint16_t le16(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

// The chunk types of every frame.
std::vector<std::vector<int>> chunk_types(const Bytes& file) {
  std::vector<std::vector<int>> frames;
  std::size_t at = tessera::kFliHeaderBytes;
  for (unsigned f = 0; f < le16(file, 6); ++f) {
    frames.emplace_back();
    std::size_t chunk = at + 16;
    for (unsigned c = 0; c < le16(file, at + 6); ++c) {
      frames.back().push_back(le16(file, chunk + 4));
      chunk += le32(file, chunk);
    }
    at += le32(file, at);
  }
  return frames;
}

TEST_F(FliWriterTest, FramesPlayBackAsGivenWithTheirPalettes) {
  tools::FliFrame noise, shapes, recoloured;
  std::uint32_t state = 12345;
  noise.pixels.resize(64000);
  for (auto& p : noise.pixels)
    p = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 16);
  shapes.pixels.resize(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      // A run longer than a packet holds, literal stretches, pairs, and a row that ends in a
      // short literal after a run.
      shapes.pixels[y * 320 + x] = static_cast<std::uint8_t>(x < 200   ? y
                                                             : x < 260 ? x * 7
                                                             : x < 310 ? (x / 2) % 2
                                                             : x < 318 ? 99
                                                                       : x + y % 3);
  for (int i = 0; i < 768; ++i) {
    noise.palette[i] = shapes.palette[i] = static_cast<std::uint8_t>(i % 64);
    recoloured.palette[i] = static_cast<std::uint8_t>(63 - i % 64);
  }
  recoloured.pixels = shapes.pixels;

  const Bytes file = tools::fli_file({noise, shapes, recoloured}, 9);
  EXPECT_EQ(le32(file, 0), file.size());
  EXPECT_EQ(le16(file, 6), 3);
  EXPECT_EQ(le16(file, 16), 9);  // the speed
  // Colours on the first frame and where they change; noise raw, the shapes run-length coded.
  EXPECT_EQ(chunk_types(file), (std::vector<std::vector<int>>{{11, 16}, {15}, {11, 15}}));

  write_file("anim.fli", std::string(file.begin(), file.end()));
  ASSERT_EQ(tessera::fli_play("anim.fli", 0), tessera::kFliDone);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0], noise.pixels);
  EXPECT_EQ(seen_[1], shapes.pixels);
  EXPECT_EQ(seen_[2], shapes.pixels);
  EXPECT_EQ(Bytes(dac(), dac() + 768), Bytes(recoloured.palette.begin(), recoloured.palette.end()));
}

}  // namespace
