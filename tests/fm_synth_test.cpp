// Pitch, levels, waveforms, connections and feedback of the FM chip, measured on its samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "tests/support/fm_signal.h"

namespace {

using fmtest::Chip;
using fmtest::OpSetting;

// A phase step of fnum x 2^block out of 2^20 a sample: F-number 580 at block 4 steps 9280, so a
// wave takes about 113 samples, 440 Hz. One block up doubles the pitch.
double chip_hz(unsigned fnum, unsigned block) {
  return fnum * fmtest::kRate * (1 << block) / (1 << 20);
}

TEST(FmPitch, A4FromFNumber580Block4) {
  Chip c;
  c.sine(0, 580, 4);
  auto x = c.render(fmtest::samples(1.0));
  EXPECT_NEAR(fmtest::frequency(x, 200), 440.0, 440.0 * 0.005);
}

struct PitchCase {
  unsigned fnum, block;
};

// Serves both as the printed value and as the suffix of the test's name, where GoogleTest accepts
// only letters, digits and underscores and no duplicates: {690, 3} becomes fnum690_block3.
std::string pitch_name(const PitchCase& p) {
  return "fnum" + std::to_string(p.fnum) + "_block" + std::to_string(p.block);
}
// GoogleTest finds this by argument-dependent lookup when it reports a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const PitchCase& p, std::ostream* os) {
  *os << pitch_name(p);
}

class FmPitchTable : public testing::TestWithParam<PitchCase> {};

TEST_P(FmPitchTable, FollowsFNumberAndBlock) {
  const PitchCase p = GetParam();
  Chip c;
  c.sine(3, p.fnum, p.block);
  auto x = c.render(fmtest::samples(0.5));
  double want = chip_hz(p.fnum, p.block);
  EXPECT_NEAR(fmtest::frequency(x, 200), want, want * 0.005);
}

// The range runs from 345 at block 0, about 16 Hz and so only some eight periods in the half
// second, to 687 at block 7, about 4169 Hz with twelve samples a period.
INSTANTIATE_TEST_SUITE_P(Notes, FmPitchTable,
                         testing::Values(PitchCase{690, 3}, PitchCase{580, 3}, PitchCase{580, 5},
                                         PitchCase{345, 0}, PitchCase{1023, 2}, PitchCase{687, 7},
                                         PitchCase{100, 6}),
                         [](const testing::TestParamInfo<PitchCase>& info) {
                           return pitch_name(info.param);
                         });

TEST(FmPitch, EveryMultiplierScalesAsTheChipsTable) {
  // Not a straight count: setting 0 halves the pitch, and 11, 13 and 14 give 10, 12 and 15 times.
  static constexpr double kMult[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
  for (unsigned m = 0; m < 16; ++m) {
    SCOPED_TRACE(m);
    Chip c;
    c.sine(1, 580, 2, OpSetting{static_cast<std::uint8_t>(0x20 | m)});
    auto x = c.render(fmtest::samples(0.5));
    // F-number 580 at block 2 lies two octaves below the 440 Hz of block 4, so setting 0 gives 55
    // Hz and setting 15 gives 1650 Hz.
    double want = 110.0 * kMult[m];
    EXPECT_NEAR(fmtest::frequency(x, 500), want, want * 0.005);
  }
}

TEST(FmLevel, EachSixDecibelsHalvesTheAmplitude) {
  double previous = 0;
  // Eight steps of 0.75 dB make 6 dB. At 56 the peak is down to about 4084 / 128 = 32, where one
  // unit of rounding is already 3 percent of the level.
  for (unsigned tl = 0; tl <= 56; tl += 8) {
    SCOPED_TRACE(tl);
    Chip c;
    c.sine(0, 580, 4, OpSetting{0x21, static_cast<std::uint8_t>(tl)});
    auto x = c.render(4000);
    double amp = fmtest::peak(x, 100);
    // The first level has no predecessor to be compared with, so it is checked against full scale;
    // the later ones are checked as ratios.
    if (tl == 0) {
      EXPECT_NEAR(amp, 4084, 20);
    } else {
      EXPECT_NEAR(amp / previous, 0.5, 0.5 * 0.05);
    }
    previous = amp;
  }
}

TEST(FmLevel, QuarterSteps) {
  // Total level counts 0.75 dB: 4 steps are 3 dB.
  Chip a, b;
  a.sine(0, 580, 4, OpSetting{0x21, 0});
  b.sine(0, 580, 4, OpSetting{0x21, 4});
  EXPECT_NEAR(fmtest::db(fmtest::rms(b.render(8000), 100) / fmtest::rms(a.render(8000), 100)), -3.0,
              0.1);
}

TEST(FmLevel, TotalLevel63Is47DecibelsDownNotSilent) {
  // Level 63 is one more 0.75 dB step: 63 x 0.75 = 47.25 dB, a sine of +-18.
  auto level = [](unsigned tl) {
    // A fresh chip for each level, so no envelope or phase carries over from one measurement to
    // the next.
    Chip c;
    c.sine(0, 580, 4, OpSetting{0x21, static_cast<std::uint8_t>(tl)});
    return c.render(8000);
  };
  const auto top = level(63);
  EXPECT_EQ(fmtest::peak(top, 100), 18);
  // At a peak of 18 a single unit is worth about half a decibel, hence the wider tolerance.
  EXPECT_NEAR(fmtest::db(fmtest::rms(top, 100) / fmtest::rms(level(0), 100)), -47.25, 0.3);
  // Four steps from 59 to 63 must again be 3 dB, which shows that the last setting continues the
  // scale.
  EXPECT_NEAR(fmtest::db(fmtest::rms(top, 100) / fmtest::rms(level(59), 100)), -3.0, 0.3);
}

TEST(FmLevel, KeyScaleLevelAttenuatesPerOctave) {
  // Register bits 7-6: 1 = 3 dB, 2 = 1.5 dB, 3 = 6 dB per octave; 0 = none.
  struct Case {
    unsigned ksl;
    double db_per_octave;
  };
  for (Case k : {Case{0, 0.0}, Case{1, 3.0}, Case{2, 1.5}, Case{3, 6.0}}) {
    SCOPED_TRACE(k.ksl);
    double level[2];
    for (unsigned block : {5u, 6u}) {
      Chip c;
      c.sine(0, 512, block, OpSetting{0x21, static_cast<std::uint8_t>(k.ksl << 6)});
      // Blocks 5 and 6 land in entries 0 and 1. They are one octave apart at the same F-number, so
      // the ratio of the two levels is the attenuation per octave.
      level[block - 5] = fmtest::rms(c.render(8000), 100);
    }
    EXPECT_NEAR(fmtest::db(level[1] / level[0]), -k.db_per_octave, 0.2);
  }
  // Low notes are not attenuated at all.
  Chip lo, plain;
  // 0xC0 is setting 3, the steepest slope. The comparison is exact, so even the smallest
  // attenuation at block 1 would show.
  lo.sine(0, 512, 1, OpSetting{0x21, 0xC0});
  plain.sine(0, 512, 1);
  EXPECT_EQ(lo.render(4000), plain.render(4000));
}

// One period of 512 samples: F-number 512 at block 2 advances the wave index by 2 a sample,
// from 2 at the note's first sample.
std::vector<std::int16_t> one_period(unsigned wave, bool wave_select) {
  Chip c;
  c.sine(0, 512, 2, OpSetting{0x21, 0, 0xF0, 0, static_cast<std::uint8_t>(wave)});
  // Must follow sine(), so that wave select is off whatever that call left in the register, and
  // must precede the first rendered sample.
  if (!wave_select) c.w(0x01, 0x00);
  // Renders the key-on delay on top of the period and then drops it, so that x[0] is the note's
  // first sample and lines up with index 2 of the wave.
  auto x = c.render(512 + fmtest::kKeyDelay);
  x.erase(x.begin(), x.begin() + fmtest::kKeyDelay);
  return x;
}

TEST(FmWaveform, ShapesWithWaveSelectEnabled) {
  auto ideal = [](unsigned wave, int i) {
    // Sample 0 reads index 2, sample 127 index 256, and sample 511 wraps from 1024 to 0.
    const int index = (2 * i + 2) & 1023;
    // The half step puts each value in the middle of its table entry, so the ideal sine is never
    // exactly zero.
    double s = std::sin(2 * std::numbers::pi * (index + 0.5) / 1024);
    switch (wave) {
      case 0:
        return s;
      case 1:
        return index < 512 ? s : 0.0;
      case 2:
        return std::abs(s);
      default:
        // Quarters 0 and 2 sound and quarters 1 and 3 are zero; the absolute value is needed
        // because the sine is negative in quarter 2.
        return (index / 256) % 2 == 0 ? std::abs(s) : 0.0;
    }
  };
  for (unsigned wave = 0; wave < 4; ++wave) {
    SCOPED_TRACE(wave);
    auto x = one_period(wave, true);
    for (int i = 0; i < 512; ++i) {
      // The extra 2 units cover rounding near the zero crossings, where 1 percent of full level is
      // not the limit that matters for small waves. An assertion rather than an expectation, so a
      // wrong shape ends the test at its first sample.
      ASSERT_NEAR(x[i], 4084 * ideal(wave, i), 4084 * 0.01 + 2) << "sample " << i;
    }
  }
}

TEST(FmWaveform, SineOnlyWithoutWaveSelect) {
  auto sine = one_period(0, false);
  for (unsigned wave = 1; wave < 4; ++wave) EXPECT_EQ(one_period(wave, false), sine) << wave;
}

// Energy outside the fundamental, relative to the fundamental.
double distortion(const std::vector<std::int16_t>& x, double f, std::size_t from) {
  // The magnitude is a peak amplitude, and dividing by the root of 2 makes it an RMS value. Powers
  // add, so what remains after subtracting its square is everything else: a peak of 1000 in a
  // signal of RMS 710.6 gives about 0.1. The fundamental must not be zero.
  double fundamental = fmtest::magnitude(x, f, from) / std::sqrt(2.0);
  double total = fmtest::rms(x, from);
  // Rounding can bring the difference for a pure tone slightly below zero, and the square root
  // would then be NaN.
  return std::sqrt(std::max(0.0, total * total - fundamental * fundamental)) / fundamental;
}

TEST(FmFeedback, AddsHarmonicsThatGrowWithTheFeedbackLevel) {
  // The modulator heard alone (additive connection, carrier silent).
  const double f = chip_hz(512, 2);  // 512 samples a period
  double thd[8];
  for (unsigned fb = 0; fb < 8; ++fb) {
    Chip c;
    c.w(0x01, 0x20);
    c.op(fmtest::kModOffset[0], OpSetting{});
    c.op(fmtest::kCarOffset[0], fmtest::kSilent);
    c.connect(0, fb, 1);
    c.note(0, 512, 2, true);
    // Skipping 512 of the 41 x 512 samples leaves 40 whole periods, so the fundamental does not
    // leak into the measured rest.
    thd[fb] = distortion(c.render(512 * 41), f, 512);
  }
  EXPECT_LT(thd[0], 0.01);
  EXPECT_NEAR(thd[1], 0.1, 0.03);  // pi/16 of self-modulation
  // Setting 0 is no feedback, so the growth is compared from setting 1 upwards, and only as far as
  // 5, where the tone is still regular.
  for (unsigned fb = 2; fb <= 5; ++fb) EXPECT_GT(thd[fb], 1.5 * thd[fb - 1]) << fb;
  // The top two settings break into a harsh, noisy tone.
  EXPECT_GT(thd[6], thd[4]);
  EXPECT_GT(thd[7], thd[4]);
}

TEST(FmConnection, AdditiveSumsFmModulates) {
  const double f = chip_hz(512, 2);
  struct Result {
    double fundamental, thd;
  };
  // Both operators get the same pitch and are keyed together; only the connection and the
  // modulator's setting vary between calls.
  auto play = [&](unsigned additive, OpSetting mod) {
    Chip c;
    c.w(0x01, 0x20);
    c.op(fmtest::kModOffset[4], mod);
    c.op(fmtest::kCarOffset[4], OpSetting{});
    c.connect(4, 0, additive);
    c.note(4, 512, 2, true);
    auto x = c.render(512 * 21);
    return Result{fmtest::magnitude(x, f, 512), distortion(x, f, 512)};
  };
  Result sum = play(1, OpSetting{});
  // Two equal sines in step add to twice the amplitude of one, 8168, without new harmonics.
  EXPECT_NEAR(sum.fundamental, 2 * 4084, 2 * 4084 * 0.02);
  EXPECT_LT(sum.thd, 0.01);

  Result fm = play(0, OpSetting{0x21, 16});  // a modulator 12 dB down: a bright tone
  EXPECT_GT(fm.thd, 0.5);

  // With nothing to modulate it, the carrier must come out as a plain sine at its own level.
  Result muted = play(0, fmtest::kSilent);
  EXPECT_NEAR(muted.fundamental, 4084, 4084 * 0.02);
  EXPECT_LT(muted.thd, 0.01);
}

TEST(FmChip, SilentAfterPowerOnAndAfterReset) {
  Chip c;
  auto x = c.render(1000);
  EXPECT_EQ(fmtest::peak(x), 0);
  c.w(0x01, 0x20);
  c.w(0xBD, 0xFF);
  for (int ch = 0; ch < 9; ++ch) c.sine(ch, 400 + 50 * ch, 4, OpSetting{0xE1, 0, 0xF0, 0, 1});
  // Makes sure that there is sound for the reset to stop; otherwise the silence below would prove
  // nothing.
  EXPECT_GT(fmtest::peak(c.render(2000)), 1000);
  c.fm.reset();
  EXPECT_EQ(fmtest::peak(c.render(20000)), 0);
}

// A patch that exercises everything that moves over time: envelopes, tremolo, vibrato, rhythm.
void busy_patch(Chip& c) {
  c.w(0x01, 0x20);
  // Sets both depth bits with the rhythm and drum bits clear, so that the last write of this
  // function turns the drums from off to on.
  c.w(0xBD, 0xC0);
  for (int ch = 0; ch < 6; ++ch) {
    c.op(fmtest::kModOffset[ch], OpSetting{0xC2, 20, 0x74, 0x35, 1});
    c.op(fmtest::kCarOffset[ch], OpSetting{0xD1, 0, 0x86, 0x43, static_cast<std::uint8_t>(ch & 3)});
    c.connect(ch, ch % 8, ch & 1);
    c.note(ch, 300 + 90 * ch, 3 + ch % 3, true);
  }
  for (std::uint8_t off : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}) {
    c.op(off, OpSetting{0x01, 0, 0xF6, 0x75});
  }
  // Key off here: these calls only set the pitches, since the drums are keyed through 0xBD.
  c.note(6, 690, 1, false);
  c.note(7, 517, 2, false);
  c.note(8, 690, 1, false);
  // Comes last, when the drums' sounds and pitches are in place.
  c.w(0xBD, 0xFF);
}

TEST(FmChip, ResetGivesTheStateOfAFreshChip) {
  Chip used, fresh;
  busy_patch(used);
  used.render(30000);
  used.fm.reset();
  busy_patch(fresh);
  // The same writes on both chips: any difference in the output can only come from state that
  // survived the reset.
  busy_patch(used);
  EXPECT_EQ(used.render(30000), fresh.render(30000));
}

TEST(FmChip, OutputDoesNotDependOnHowGenerateIsCalled) {
  // Notes and drums that stop, fall silent and start again, written at the same samples.
  struct Write {
    std::size_t at;
    unsigned reg, value;
  };
  std::vector<Write> song;
  for (int k = 0; k < 12; ++k) {
    std::size_t t = 4000 + 9000 * k;
    // Even rounds take channels 0, 2 and 4, odd rounds 0 and 3, so some voices keep sounding while
    // others stop.
    for (int ch = 0; ch < 6; ch += 2 + k % 2) {
      song.push_back({t, 0x80u + fmtest::kCarOffset[ch], 0x3Au + k % 3});  // a fast release
      song.push_back({t, 0x60u + fmtest::kCarOffset[ch], 0xF6});           // an instant attack
      song.push_back({t + 1, 0xB0u + ch, 0x0Du});                          // key off
      // The offset of 37 samples per channel keeps the key-ons from falling on one sample.
      song.push_back({t + 5000 + 37 * ch, 0xB0u + ch, 0x2Du});             // and on again
    }
    song.push_back({t + 100, 0xBD, 0xE0u | (1u << (k % 5))});
    song.push_back({t + 700, 0xBD, 0xE0});
  }
  // The sort may reorder writes of the same sample. That does no harm: they go to different
  // registers, and both renderings use the same sorted list.
  std::sort(song.begin(), song.end(), [](const Write& a, const Write& b) { return a.at < b.at; });
  // Without a generator each gap between writes is rendered in one call; with one it is cut into
  // random pieces.
  auto play = [&](std::mt19937* rng) {
    Chip c;
    busy_patch(c);
    std::vector<std::int16_t> all;
    auto upto = [&](std::size_t t) {
      while (all.size() < t) {
        std::size_t n = t - all.size();
        // A piece has 0 to 299 samples; a piece of 0 adds nothing and the loop goes round again,
        // which also tries empty requests.
        if (rng) n = std::min<std::size_t>(n, (*rng)() % 300);
        auto part = c.render(n);
        all.insert(all.end(), part.begin(), part.end());
      }
    };
    for (const Write& w : song) {
      upto(w.at);
      c.w(w.reg, w.value);
    }
    upto(song.back().at + 20000);
    return all;
  };
  std::mt19937 rng(7);
  auto whole = play(nullptr);
  // Two silent renderings would be equal as well, so the song must be heard.
  EXPECT_GT(fmtest::rms(whole), 500);
  EXPECT_EQ(whole, play(&rng));
}

TEST(FmChip, AWriteAppliesFromTheNextSample) {
  // Key on after 37 samples of silence sounds exactly like key on at the start.
  Chip late, early;
  late.render(37);
  // A plain sine suits this: with tremolo or vibrato the late note could meet another point of
  // their slow cycles.
  late.sine(2, 580, 4);
  early.sine(2, 580, 4);
  EXPECT_EQ(late.render(5000), early.render(5000));
}

TEST(FmChip, NineChannelsAtFullLevelClipInsteadOfWrapping) {
  Chip c;
  for (int ch = 0; ch < 9; ++ch) {
    c.op(fmtest::kModOffset[ch], OpSetting{});
    c.op(fmtest::kCarOffset[ch], OpSetting{});
    c.connect(ch, 0, 1);
    c.note(ch, 512, 2, true);
  }
  auto x = c.render(512);
  // The sum is 73512; cut to 16 bits it would come out as 7976.
  EXPECT_EQ(x[128], 32767);  // the crest: 18 operators of 4084
  EXPECT_EQ(x[384], -32768);
  // Sums between 32768 and 65535 would turn negative if they wrapped, so the whole upper half wave
  // is checked and not just the crest.
  for (int i = 1; i < 256; ++i) EXPECT_GE(x[i], 0) << i;
}

TEST(FmChip, AnyRegisterAndValueIsSafe) {
  Chip c;
  std::mt19937 rng(3);
  for (int round = 0; round < 2000; ++round) {
    // The two draws may be evaluated in either order, so the register sequence can differ between
    // compilers; the test relies on no particular one.
    c.w(rng() & 0xFF, rng() & 0xFF);
    c.render(rng() % 64);
  }
  for (unsigned reg = 0; reg < 256; ++reg) c.w(reg, 0xFF);
  c.render(5000);
  c.fm.reset();
  EXPECT_EQ(fmtest::peak(c.render(1000)), 0);
}

TEST(FmChip, ChipsAreIndependent) {
  Chip a, b, alone;
  a.sine(0, 580, 4);
  b.sine(0, 300, 2);
  alone.sine(0, 580, 4);
  // Runs between the setup of the first chip and its rendering, so any state shared between chips
  // would change what the first one plays.
  b.render(1000);
  EXPECT_EQ(a.render(3000), alone.render(3000));
}

}  // namespace
