// The envelope generator and the low-frequency modulators, timed on the chip's samples.
#include <gtest/gtest.h>

#include "tests/support/fm_signal.h"

namespace {

using fmtest::Chip;
using fmtest::OpSetting;

// The chip's tables at key scale offset 0: attack from silence to full level, and decay (or
// release) over the whole 96 dB, in ms. Each step of the rate halves the time.
double attack_ms(unsigned rate) {
  return 2826.24 / (1 << (rate - 1));
}
double decay_ms(unsigned rate) {
  return 39280.64 / (1 << (rate - 1));
}

// A tone whose key scale rate offset is 0 (block 1, F-number below 512) yet high enough to
// follow its envelope closely: multiplier 15 makes it 727 Hz.
constexpr unsigned kFnum = 511, kBlock = 1, kMult = 15;
constexpr std::uint32_t kInc = 7665;  // its phase a sample, in 1/2^19 of a wave

std::vector<double> play(OpSetting car, std::size_t n, std::size_t key_off = SIZE_MAX) {
  Chip c;
  c.sine(0, kFnum, kBlock, car);
  if (key_off >= n) return fmtest::demodulate(c.render(n), kInc);
  auto x = c.render(key_off);
  c.note(0, kFnum, kBlock, false);
  auto y = c.render(n - key_off);
  x.insert(x.end(), y.begin(), y.end());
  return fmtest::demodulate(x, kInc);
}

OpSetting with(unsigned flags, unsigned ar, unsigned dr, unsigned sl, unsigned rr) {
  return OpSetting{static_cast<std::uint8_t>(flags | kMult), 0,
                   static_cast<std::uint8_t>(ar << 4 | dr),
                   static_cast<std::uint8_t>(sl << 4 | rr)};
}

TEST(FmEnvelope, AttackTimesFollowTheChipsTable) {
  double previous = 1e9;
  for (unsigned ar = 1; ar <= 14; ++ar) {
    SCOPED_TRACE(ar);
    std::size_t n = fmtest::samples(attack_ms(ar) * 1.5 / 1000) + 200;
    auto a = play(with(0x20, ar, 0, 0, 0), n);
    std::size_t full = fmtest::first_at(a, -0.08, true);
    ASSERT_NE(full, SIZE_MAX);
    double ms = fmtest::seconds(full) * 1000;
    // The envelope's steps show a sample after they are taken, the first one after the note's
    // first sample: a few samples on top of the table.
    EXPECT_NEAR(ms, attack_ms(ar), attack_ms(ar) * 0.1 + fmtest::seconds(3) * 1000);
    EXPECT_LT(ms, previous);
    previous = ms;
  }
}

TEST(FmEnvelope, AttackRate15IsInstantAndRate0NeverStarts) {
  auto instant = play(with(0x20, 15, 0, 0, 0), 200);
  EXPECT_EQ(fmtest::first_at(instant, -0.08, false, 0, 1), SIZE_MAX);  // never below full
  Chip c;
  c.sine(0, kFnum, kBlock, with(0x20, 0, 15, 0, 15));
  // The envelope stays at its end: nothing but the -1 of the sine's lower half.
  const auto never = c.render(20000);
  EXPECT_EQ(*std::min_element(never.begin(), never.end()), -1);
  EXPECT_EQ(*std::max_element(never.begin(), never.end()), 0);
}

// Time over a 36 dB stretch of a falling envelope, scaled to the table's 96 dB.
double fall_ms(const std::vector<double>& a, std::size_t from) {
  std::size_t t6 = fmtest::first_at(a, -6, false, from);
  std::size_t t42 = fmtest::first_at(a, -42, false, from);
  if (t6 == SIZE_MAX || t42 == SIZE_MAX) return -1;
  return fmtest::seconds(t42 - t6) * 1000 * 96 / 36;
}

TEST(FmEnvelope, DecayTimesFollowTheChipsTable) {
  double previous = 1e9;
  for (unsigned dr = 2; dr <= 13; ++dr) {
    SCOPED_TRACE(dr);
    auto a = play(with(0x20, 15, dr, 15, 0), fmtest::samples(decay_ms(dr) * 0.6 / 1000) + 100);
    double ms = fall_ms(a, 0);
    EXPECT_NEAR(ms, decay_ms(dr), decay_ms(dr) * 0.1);
    EXPECT_LT(ms, previous);
    previous = ms;
  }
}

TEST(FmEnvelope, KeyOffReleasesAtTheReleaseRate) {
  const std::size_t held = 3000;
  double previous = 1e9;
  for (unsigned rr = 3; rr <= 12; rr += 3) {
    SCOPED_TRACE(rr);
    std::size_t n = held + fmtest::samples(decay_ms(rr) * 1.2 / 1000) + 200;
    auto a = play(with(0x20, 15, 0, 0, rr), n, held);
    // Held at full level until key off.
    EXPECT_GE(fmtest::first_at(a, -0.5), held);
    double ms = fall_ms(a, held);
    EXPECT_NEAR(ms, decay_ms(rr), decay_ms(rr) * 0.1);
    EXPECT_LT(ms, previous);
    previous = ms;
    // Then silence but for the -1 of the sine's lower half, 1/4084 of full level (at most 10
    // times that where the demodulation looks).
    for (std::size_t i = n - 100; i < n; ++i) ASSERT_LT(a[i], 10.0 / 4084) << i;
  }
}

TEST(FmEnvelope, DecayStopsAtTheSustainLevelWhileSustaining) {
  for (unsigned sl : {1u, 4u, 9u, 14u}) {
    SCOPED_TRACE(sl);
    auto a = play(with(0x20, 15, 10, sl, 0), fmtest::samples(0.4));
    auto w = fmtest::windowed_db(a, 512);
    // Small amplitudes lose a little to rounding.
    EXPECT_NEAR(w[w.size() / 2], -3.0 * sl, 0.1 + 0.03 * sl);
    EXPECT_NEAR(w.back(), -3.0 * sl, 0.1 + 0.03 * sl);
  }
  // 15 goes all the way down to 93 dB: nothing left to hear but the -1 of the sine's lower half.
  Chip c;
  c.sine(0, kFnum, kBlock, with(0x20, 15, 10, 15, 0));
  auto x = c.render(fmtest::samples(0.4));
  EXPECT_EQ(fmtest::peak(x, x.size() - 2000), 1);
}

TEST(FmEnvelope, WithoutSustainTheReleaseFollowsTheDecay) {
  // Envelope type 0: past the sustain level the release rate applies while the key is held.
  auto a = play(with(0x00, 15, 10, 4, 6), fmtest::samples(1.0));
  std::size_t t18 = fmtest::first_at(a, -18);
  std::size_t t30 = fmtest::first_at(a, -30);
  ASSERT_NE(t30, SIZE_MAX);
  EXPECT_NEAR(fmtest::seconds(t30 - t18) * 1000 * 96 / 12, decay_ms(6), decay_ms(6) * 0.1);
}

TEST(FmEnvelope, KeyScaleRateSpeedsUpHighNotes) {
  // Block 7 adds 15 to the rate with key scale rate on, 3 with it off: eight times faster.
  constexpr std::uint32_t inc = 32768;  // 3107 Hz
  double ms[2];
  for (unsigned ksr : {0u, 1u}) {
    Chip c;
    c.sine(0, 512, 7, OpSetting{static_cast<std::uint8_t>(0x21 | ksr << 4), 0, 0xF4, 0xF0});
    auto a = fmtest::demodulate(c.render(fmtest::samples(ksr ? 0.4 : 2.5)), inc);
    std::size_t t6 = fmtest::first_at(a, -6), t30 = fmtest::first_at(a, -30);
    ASSERT_NE(t30, SIZE_MAX);
    ms[ksr] = fmtest::seconds(t30 - t6) * 1000;
  }
  EXPECT_NEAR(ms[0] / ms[1], 8.0, 0.4);
}

TEST(FmEnvelope, NoteSelectPicksTheFNumberBitOfTheKeyScaleRate) {
  // F-number 0x100 at block 0: bit 9 is 0, bit 8 is 1. With note select the rate goes up by
  // one: 5 steps in 8 instead of 4.
  constexpr std::uint32_t inc = 1920;  // 182 Hz
  double ms[2];
  for (unsigned nts : {0u, 1u}) {
    Chip c;
    c.w(0x08, nts << 6);
    c.sine(0, 0x100, 0, with(0x30, 15, 8, 15, 0));
    auto a = fmtest::demodulate(c.render(fmtest::samples(0.3)), inc);
    std::size_t t6 = fmtest::first_at(a, -6), t42 = fmtest::first_at(a, -42);
    ASSERT_NE(t42, SIZE_MAX);
    ms[nts] = fmtest::seconds(t42 - t6) * 1000;
  }
  EXPECT_NEAR(ms[0] / ms[1], 1.25, 0.03);
}

TEST(FmLfo, TremoloDepthAndRate) {
  struct Case {
    unsigned bd;
    double depth_db;
  };
  for (Case k : {Case{0x80, 4.875}, Case{0x00, 1.125}}) {
    SCOPED_TRACE(k.bd);
    Chip c;
    c.w(0xBD, k.bd);
    c.sine(0, kFnum, kBlock, OpSetting{0x80 | 0x20 | kMult});
    auto w = fmtest::windowed_db(fmtest::demodulate(c.render(fmtest::samples(2.0)), kInc), 64);
    auto [lo, hi] = std::minmax_element(w.begin(), w.end());
    EXPECT_NEAR(*hi - *lo, k.depth_db, 0.25);
    EXPECT_NEAR(*hi, 0.0, 0.1);
    EXPECT_NEAR(fmtest::series_frequency(w, fmtest::kRate / 64, 1, 10), 3.7, 0.05);
  }
  // Operators without the tremolo bit stay steady.
  Chip c;
  c.w(0xBD, 0x80);
  c.sine(0, kFnum, kBlock, OpSetting{0x20 | kMult});
  auto w = fmtest::windowed_db(fmtest::demodulate(c.render(fmtest::samples(0.5)), kInc), 64);
  auto [lo, hi] = std::minmax_element(w.begin(), w.end());
  EXPECT_LT(*hi - *lo, 0.05);
}

// Frequency of a tone over each run of four periods: the chip's 10-bit phase makes single
// periods jitter by about a tenth of a sample.
std::vector<double> frequency_track(const std::vector<std::int16_t>& x) {
  auto t = fmtest::rising_crossings(x);
  std::vector<double> f;
  for (std::size_t i = 4; i < t.size(); ++i) f.push_back(4 * fmtest::kRate / (t[i] - t[i - 4]));
  return f;
}

double swing_cents(const std::vector<double>& f) {
  auto [lo, hi] = std::minmax_element(f.begin(), f.end());
  return 1200 * std::log2(*hi / *lo);
}

TEST(FmLfo, VibratoDepthAndRate) {
  double swing[2];
  for (unsigned deep : {0u, 1u}) {
    SCOPED_TRACE(deep);
    Chip c;
    c.w(0xBD, deep << 6);
    c.sine(0, 580, 4, OpSetting{0x40 | 0x21});
    auto f = frequency_track(c.render(fmtest::samples(2.0)));
    swing[deep] = swing_cents(f);
    EXPECT_NEAR(fmtest::series_frequency(f, 440.0, 1, 20), 6.07, 0.1);
  }
  // About 14 and 7 cents each way; an F-number of 580 moves by 4 and 2.
  EXPECT_NEAR(swing[1], 2 * 12, 3);
  EXPECT_NEAR(swing[0], 2 * 6, 2);
  // Operators without the vibrato bit keep their pitch.
  Chip c;
  c.w(0xBD, 0x40);
  c.sine(0, 580, 4);
  EXPECT_LT(swing_cents(frequency_track(c.render(fmtest::samples(0.5)))), 1.0);
}

}  // namespace
