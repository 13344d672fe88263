// Where the chip's timing and arithmetic show in single samples: the first samples of a note,
// the two halves of the sine, what operators with nothing to play give, the feedback history
// across a key on and when the drums start.
#include <gtest/gtest.h>

#include "tests/support/fm_signal.h"

namespace {

using fmtest::Chip;
using fmtest::kKeyDelay;
using fmtest::OpSetting;

constexpr OpSetting kHeld{0x21, 0x00, 0xF0, 0x00};  // attack 15, no decay, sustained

OpSetting envelope(unsigned ar, unsigned dr, unsigned sl) {
  return OpSetting{0x21, 0x00, static_cast<std::uint8_t>(ar << 4 | dr),
                   static_cast<std::uint8_t>(sl << 4)};
}

// A high note, so that the first samples of the wave are far from zero.
std::vector<std::int16_t> note(OpSetting car, std::size_t n) {
  Chip c;
  c.sine(0, 1000, 6, car);
  return c.render(n);
}

TEST(FmChipBehaviour, AttackRate15StartsAtFullLevelAndHoldsItBeforeTheDecay) {
  const auto held = note(kHeld, 64);
  for (unsigned dr : {12u, 15u}) {
    SCOPED_TRACE(dr);
    const auto x = note(envelope(15, dr, 15), 64);
    EXPECT_EQ(x[0], 0);  // the write's own sample
    // The note's first two samples are at 0 dB: the attack ends, then the decay begins.
    EXPECT_EQ(x[kKeyDelay], held[kKeyDelay]);
    EXPECT_EQ(x[kKeyDelay + 1], held[kKeyDelay + 1]);
    // From then on the decay takes its steps, never above the held note.
    bool fell = false;
    for (std::size_t i = kKeyDelay + 2; i < x.size(); ++i) {
      ASSERT_LE(std::abs(x[i]), std::abs(held[i])) << i;
      fell |= std::abs(x[i]) < std::abs(held[i]);
    }
    EXPECT_TRUE(fell);
  }
}

TEST(FmChipBehaviour, AFastAttackReachesFullLevelForTwoSamplesWhateverTheDecay) {
  const auto held = note(kHeld, 400);
  for (unsigned ar : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(ar);
    const auto x = note(envelope(ar, 15, 15), 400);
    // Samples equal to the held note's where one envelope step (0.1875 dB) would show.
    int run = 0, longest = 0;
    for (std::size_t i = kKeyDelay; i < x.size(); ++i) {
      run = std::abs(held[i]) > 50 && x[i] == held[i] ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 2);
  }
}

TEST(FmChipBehaviour, TheSinesLowerHalfIsOneStepFurtherFromZero) {
  // F-number 512 at block 2: two wave steps a sample, a period of 512 samples.
  Chip c;
  c.sine(0, 512, 2);
  const auto x = c.render(512 + kKeyDelay);
  EXPECT_EQ(*std::max_element(x.begin(), x.end()), 4084);
  EXPECT_EQ(*std::min_element(x.begin(), x.end()), -4085);
  for (std::size_t i = 1; i < 256; ++i) {
    ASSERT_EQ(x[kKeyDelay + 256 + i], -x[kKeyDelay + i] - 1) << i;
  }
}

TEST(FmChipBehaviour, AnOperatorWithNothingToPlayGivesMinusOneInItsLowerHalf) {
  // A channel never keyed whose phases run: F-number 512 at block 2 moves both operators' wave
  // index by 2 a sample from the write on, so the lower half is samples 256 to 511 of each 512.
  auto play = [](unsigned additive) {
    Chip c;
    c.op(fmtest::kModOffset[0], fmtest::kSilent);  // waveform selection off: a sine
    c.op(fmtest::kCarOffset[0], fmtest::kSilent);
    c.connect(0, 0, additive);
    c.note(0, 512, 2, false);
    return c.render(2048);
  };
  const auto sum = play(1), fm = play(0);
  for (std::size_t i = 0; i < sum.size(); ++i) {
    const std::size_t at = i % 512;
    // Additive: both operators' -1.
    ASSERT_EQ(sum[i], at >= 256 ? -2 : 0) << i;
    // FM: the modulator's -1 moves the carrier back a step, out of its lower half at its start.
    ASSERT_EQ(fm[i], at > 256 ? -1 : 0) << i;
  }
}

TEST(FmChipBehaviour, ASilentModulatorStoppedAtAHalfsStartFollowsItsFeedback) {
  // Both operators silent, feedback 7: F-number 512 at block 2 brings both wave indexes to 512,
  // where F-number 0 stops them. The modulator's -1 there feeds back and moves its index to 511
  // (the upper half, 0), and a -1 modulating the carrier does the same to it: the channel goes
  // round 0, -1, -1 for as long as nothing else changes.
  Chip c;
  c.op(fmtest::kModOffset[0], fmtest::kSilent);
  c.op(fmtest::kCarOffset[0], fmtest::kSilent);
  c.connect(0, 7, 0);
  c.note(0, 512, 2, false);
  c.render(256);
  c.note(0, 0, 0, false);
  const auto x = c.render(300);
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], i % 3 == 0 ? 0 : -1) << i;
}

TEST(FmChipBehaviour, KeyOnRestartsTheNoteOnTheSampleAfterTheWrite) {
  Chip again, fresh;
  again.sine(0, 700, 4);
  fresh.sine(0, 700, 4);
  again.render(1001);
  again.note(0, 700, 4, false);  // released at rate 0: it goes on sounding
  const auto off = again.render(3);
  again.note(0, 700, 4, true);
  const auto after = again.render(600);
  const auto from_start = fresh.render(1001 + 3 + 1);
  // The write's own sample still plays the old note; the next is the new note's phase 0.
  EXPECT_EQ(off[0], from_start[1001]);
  EXPECT_EQ(after[0], from_start[1004]);
  Chip reference;
  reference.sine(0, 700, 4);
  const auto first = reference.render(600 + kKeyDelay);
  for (std::size_t i = 0; i + 1 < after.size(); ++i) {
    ASSERT_EQ(after[kKeyDelay + i], first[kKeyDelay + i]) << i;
  }
}

TEST(FmChipBehaviour, KeyOnKeepsTheModulatorsFeedbackHistory) {
  // The modulator heard alone (additive, carrier silent) with feedback 7: the new note's first
  // sample is one phase advance in, 1200 / 512 or 2 wave steps at F-number 300 and block 3,
  // moved by the old note's last two samples, (a + b) / 4 wave steps.
  Chip c;
  c.w(0x01, 0x20);
  c.op(fmtest::kModOffset[0], kHeld);
  c.op(fmtest::kCarOffset[0], fmtest::kSilent);
  c.connect(0, 7, 1);
  c.note(0, 300, 3, true);
  c.render(1000);
  c.note(0, 300, 3, false);
  const auto off = c.render(2);
  c.note(0, 300, 3, true);
  const auto now = c.render(2);
  // One wave step a sample: the full-level sine at every index, index i at sample i.
  Chip sine;
  sine.sine(0, 256, 2);
  const auto wave = sine.render(1024 + kKeyDelay);
  auto at = [&](int index) { return wave[kKeyDelay + ((index - 1) & 1023)]; };
  const int a = off[1], b = now[0];  // the samples before the new note's first
  EXPECT_EQ(now[1], at(2 + ((a + b) >> 2)));
  EXPECT_NE(now[1], at(2));  // what a cleared history would give
}

TEST(FmChipBehaviour, EveryDrumStartsOnTheSampleAfterItsKey) {
  constexpr unsigned kRhythm = 0x20;
  // Channels 6 to 8 at one pitch; the drum operators held at full level.
  auto hit = [](unsigned bit) {
    Chip c;
    for (std::uint8_t o : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}) c.op(o, kHeld);
    c.note(6, 600, 4, false);
    c.note(7, 600, 4, false);
    c.note(8, 600, 4, false);
    c.w(0xBD, kRhythm | bit);
    return c.render(300);
  };
  const auto none = hit(0);
  for (unsigned bit : {0x10u, 0x08u, 0x04u, 0x02u, 0x01u}) {
    SCOPED_TRACE(bit);
    const auto x = hit(bit);
    // The write's own sample still plays the silent drum.
    EXPECT_EQ(std::mismatch(x.begin(), x.end(), none.begin()).first - x.begin(), 1);
    EXPECT_GT(fmtest::rms(x), 1000);
  }
}

}  // namespace
