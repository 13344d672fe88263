// The ring between the machine and the sound device: order kept across the wrap, a fixed fill,
// silence and a count for underruns.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "hosts/sdl/audio_ring.h"

namespace {

std::vector<std::int16_t> counting(int from, std::size_t n) {
  std::vector<std::int16_t> v(n);
  std::iota(v.begin(), v.end(), std::int16_t(from));
  return v;
}

TEST(AudioRing, WaitsForItsLatencyThenPlaysInOrder) {
  pc::AudioRing ring(16, 6, 4);
  std::vector<std::int16_t> out(4, 99);
  ring.push(counting(1, 5).data(), 5);
  ring.play(out.data(), 4);  // still short of the latency: silence, not an underrun
  EXPECT_EQ(out, std::vector<std::int16_t>(4, 0));
  EXPECT_EQ(ring.underruns(), 0u);
  ring.push(counting(6, 1).data(), 1);
  ring.play(out.data(), 4);
  EXPECT_EQ(out, counting(1, 4));
  EXPECT_EQ(ring.available(), 2u);
}

TEST(AudioRing, NoSampleLostOrDoubledAcrossTheWrap) {
  // Pushes and plays of sizes that share no factor with the capacity cross the end of the
  // buffer at every offset.
  pc::AudioRing ring(64, 20, 30);
  std::vector<std::int16_t> played;
  int next = 1;
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 7 + round % 5;
    const std::vector<std::int16_t> in = counting(next, n);
    ASSERT_EQ(ring.push(in.data(), n), n);
    next += int(n);
    std::vector<std::int16_t> out(9);
    while (ring.available() >= 20 + out.size()) {
      ring.play(out.data(), out.size());
      played.insert(played.end(), out.begin(), out.end());
    }
  }
  ASSERT_GT(played.size(), 64u * 10);
  EXPECT_EQ(played, counting(1, played.size()));
  EXPECT_EQ(ring.underruns(), 0u);
  EXPECT_EQ(ring.skipped(), 0u);
}

TEST(AudioRing, TwoThreadsPassEverySampleOnceInOrder) {
  // The device's thread plays while the machine's pushes; silence from underruns aside, what is
  // played is what was pushed. A slack as large as the ring keeps skips out of it.
  constexpr int kSamples = 30000;
  pc::AudioRing ring(256, 24, 256);
  std::vector<std::int16_t> played;
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::int16_t out[10];
    while (played.empty() || played.back() != kSamples) {
      ring.play(out, std::size(out));
      for (std::int16_t v : out) {
        if (v != 0) played.push_back(v);
      }
      std::this_thread::yield();
    }
    done = true;
  });
  const std::vector<std::int16_t> in = counting(1, kSamples);
  std::size_t sent = 0;
  while (sent < in.size()) {
    sent += ring.push(in.data() + sent, std::min<std::size_t>(13, in.size() - sent));
    std::this_thread::yield();
  }
  // Silence behind the last samples carries them past the latency.
  const std::int16_t quiet[8] = {};
  while (!done) {
    ring.push(quiet, std::size(quiet));
    std::this_thread::yield();
  }
  device.join();
  EXPECT_EQ(played, in);
  EXPECT_EQ(ring.skipped(), 0u);
}

TEST(AudioRing, UnderrunPlaysSilenceCountsAndWaitsForTheLatencyAgain) {
  pc::AudioRing ring(32, 4, 8);
  ring.push(counting(1, 6).data(), 6);
  std::vector<std::int16_t> out(4);
  ring.play(out.data(), 4);
  EXPECT_EQ(out, counting(1, 4));
  ring.play(out.data(), 4);  // two left
  EXPECT_EQ(out, (std::vector<std::int16_t>{5, 6, 0, 0}));
  EXPECT_EQ(ring.underruns(), 1u);
  ring.push(counting(7, 3).data(), 3);  // below the latency: the device keeps silent
  ring.play(out.data(), 4);
  EXPECT_EQ(out, std::vector<std::int16_t>(4, 0));
  EXPECT_EQ(ring.underruns(), 1u);
  ring.push(counting(10, 2).data(), 2);
  ring.play(out.data(), 4);
  EXPECT_EQ(out, counting(7, 4));  // and goes on from the next sample made
}

TEST(AudioRing, TooFullSkipsBackToTheLatency) {
  pc::AudioRing ring(64, 8, 4);
  ring.push(counting(1, 20).data(), 20);  // 12 above the latency, more than the slack
  std::vector<std::int16_t> out(4);
  ring.play(out.data(), 4);
  EXPECT_EQ(out, counting(13, 4));  // the newest 8 are kept
  EXPECT_EQ(ring.skipped(), 12u);
  ring.push(counting(21, 4).data(), 4);  // 8 in: within the slack, nothing skipped
  ring.play(out.data(), 4);
  EXPECT_EQ(out, counting(17, 4));
  EXPECT_EQ(ring.skipped(), 12u);
}

TEST(AudioRing, FullRingKeepsWhatFitsAndCountsTheRest) {
  pc::AudioRing ring(16, 4, 16);
  EXPECT_EQ(ring.push(counting(1, 10).data(), 10), 10u);
  EXPECT_EQ(ring.push(counting(11, 10).data(), 10), 6u);
  EXPECT_EQ(ring.lost(), 4u);
  EXPECT_EQ(ring.available(), 16u);
}

}  // namespace
