// A full-screen byte-run frame that stops anywhere: at a size of 0, or where its data ends. The
// page holds the frame's pixels up to that point and what it held before from there on: played
// from a file, and through each of the decoder's loops (the page-direct one where the CPU has
// masked stores, the window everywhere).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lib/fli.h"
#include "lib/fli_brun.h"
#include "lib/page.h"
#include "lib/short_runs.h"
#include "tests/support/fli_file.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using namespace fli_file;

constexpr std::uint8_t kBefore = 0x44;

// Runs of 1 to 60 pixels in colours other than kBefore, a stretch of different pixels now and
// then.
Bytes scene() {
  Bytes p(kPageBytes);
  std::uint32_t seed = 99;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  auto colour = [&] { return static_cast<std::uint8_t>(kBefore + 1 + next() % 200); };
  for (std::size_t i = 0; i < p.size();) {
    const std::size_t run = 1 + next() % 60;
    const std::uint8_t c = colour();
    for (std::size_t k = 0; k < run && i < p.size(); ++k) p[i++] = c;
    const std::size_t stretch = next() % 3 == 0 ? next() % 140 : 0;
    for (std::size_t k = 0; k < stretch && i < p.size(); ++k) p[i++] = colour();
  }
  return p;
}

// The scene coded line by line; a size of 0 stands before packet `stop_packet` of the chunk.
Bytes coded(const Bytes& picture, std::size_t stop_packet = SIZE_MAX,
            std::size_t* packet_count = nullptr) {
  Bytes chunk;
  std::size_t packets = 0;
  for (int y = 0; y < 200; ++y) {
    const std::size_t count_at = chunk.size();
    chunk.push_back(0);
    int n = 0;
    for (int x = 0; x < 320;) {
      if (packets++ == stop_packet) chunk.push_back(0);
      const std::uint8_t* row = picture.data() + y * 320;
      int run = 1;
      while (x + run < 320 && run < 127 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        chunk.insert(chunk.end(), {static_cast<std::uint8_t>(run), row[x]});
        x += run;
      } else {
        int lit = 1;
        while (x + lit < 320 && lit < 128 && row[x + lit] != row[x + lit - 1]) ++lit;
        chunk.push_back(static_cast<std::uint8_t>(-lit));
        chunk.insert(chunk.end(), row + x, row + x + lit);
        x += lit;
      }
      ++n;
    }
    chunk[count_at] = static_cast<std::uint8_t>(n);
  }
  if (packet_count != nullptr) *packet_count = packets;
  return chunk;
}

enum class Way { played, dispatched, windowed };

class FliBrunStops : public ScreenTest, public ::testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (GetParam() == Way::dispatched && !detail::masked_stores_available())
      GTEST_SKIP() << "no masked byte stores on this CPU: the window's loop decodes";
  }

  void decode(const Bytes& chunk) {
    switch (GetParam()) {
      case Way::played: {
        const Bytes bytes = file({frame({{brun, chunk}})});
        write_file("anim.fli", std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(fli_play("anim.fli", 0), kFliDone);
        break;
      }
      case Way::dispatched:
        detail::decode_brun(chunk.data(), chunk.size(), page());
        break;
      case Way::windowed:
        detail::decode_brun_windowed(chunk.data(), chunk.size(), page());
        break;
    }
  }

  // Decodes the chunk alone; the number of leading pixels equal to the scene's, after checking
  // that every later pixel is as before.
  std::size_t decoded(const Bytes& chunk, const Bytes& picture) {
    fill_page(kBefore);
    decode(chunk);
    std::size_t k = 0;
    while (k < kPageBytes && page()[k] == picture[k]) ++k;
    for (std::size_t i = k; i < kPageBytes; ++i) {
      if (page()[i] != kBefore) {
        ADD_FAILURE() << "pixel " << i << " written past the frame's end at " << k;
        break;
      }
    }
    return k;
  }
};

const char* name_of(Way way) {
  switch (way) {
    case Way::played:
      return "Played";
    case Way::dispatched:
      return "Dispatched";
    case Way::windowed:
      return "Windowed";
  }
  return "";
}
void PrintTo(Way way, std::ostream* os) {
  *os << name_of(way);
}
std::string way_name(const ::testing::TestParamInfo<Way>& info) {
  return name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Ways, FliBrunStops,
                         ::testing::Values(Way::played, Way::dispatched, Way::windowed), way_name);

TEST_P(FliBrunStops, AWholeFrameDecodesExactly) {
  const Bytes picture = scene();
  EXPECT_EQ(decoded(coded(picture), picture), kPageBytes);
}

TEST_P(FliBrunStops, ASizeOf0EndsTheChunkThereWhereverItStands) {
  const Bytes picture = scene();
  std::size_t packets = 0;
  coded(picture, SIZE_MAX, &packets);
  std::size_t previous = 0;
  for (std::size_t stop : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7},
                           std::size_t{40}, packets / 3, packets / 2, packets - 2, packets - 1}) {
    SCOPED_TRACE(stop);
    const std::size_t k = decoded(coded(picture, stop), picture);
    EXPECT_LT(k, kPageBytes);
    EXPECT_GE(k, previous);
    previous = k;
  }
}

TEST_P(FliBrunStops, DataCutShortAnywhereEndsItThere) {
  const Bytes picture = scene();
  const Bytes whole = coded(picture);
  std::size_t previous = 0;
  for (std::size_t cut = 1; cut < whole.size(); cut += cut < 300 ? 1 : 71) {
    SCOPED_TRACE(cut);
    const std::size_t k = decoded(Bytes(whole.begin(), whole.begin() + cut), picture);
    EXPECT_GE(k, previous);
    previous = k;
  }
}

}  // namespace
