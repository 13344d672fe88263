// Rhythm mode: the five drums of channels 6 to 8, keyed through register 0xBD.
#include <gtest/gtest.h>

#include "tests/support/fm_signal.h"

namespace {

using fmtest::Chip;
using fmtest::OpSetting;

constexpr unsigned kRhythm = 0x20;
constexpr unsigned kBass = 0x10, kSnare = 0x08, kTom = 0x04, kCymbal = 0x02, kHiHat = 0x01;

// The drum operators and their default sounds (percussive envelopes).
struct Drum {
  const char* name;
  unsigned bit;
  std::uint8_t offset;
  OpSetting sound;
};
const Drum kDrums[] = {
    {"bass drum", kBass, 0x13, OpSetting{0x00, 0x00, 0xD6, 0x4F}},
    {"snare", kSnare, 0x14, OpSetting{0x0C, 0x00, 0xF8, 0xB5}},
    {"tom-tom", kTom, 0x12, OpSetting{0x04, 0x00, 0xF7, 0xB5}},
    {"cymbal", kCymbal, 0x15, OpSetting{0x01, 0x00, 0xF5, 0xB5}},
    {"hi-hat", kHiHat, 0x11, OpSetting{0x01, 0x00, 0xF7, 0xB5}},
};

void drum_kit(Chip& c, unsigned hihat_fnum = 517) {
  c.op(0x10, OpSetting{0x00, 11, 0xA8, 0x4C});  // the bass drum's modulator
  for (const Drum& d : kDrums) c.op(d.offset, d.sound);
  c.connect(6, 0, 0);
  c.note(6, 690, 1, false);
  c.note(7, hihat_fnum, 2, false);
  c.note(8, 690, 1, false);
}

// A hit, 0.2 s; mute_offset names an operator whose attack never starts.
std::vector<std::int16_t> play_hit(unsigned bd, std::uint8_t mute_offset = 0) {
  Chip c;
  drum_kit(c);
  if (mute_offset) c.w(0x60 + mute_offset, 0x00);
  c.w(0xBD, bd);
  return c.render(fmtest::samples(0.2));
}

double hit(unsigned bd, std::uint8_t mute_offset = 0) {
  return fmtest::rms(play_hit(bd, mute_offset));
}

// Operators with nothing to play still give -1 in the lower half of their sine, a drum -2: all
// that is left of silence, at most `ops` of them at once.
void expect_silent(const std::vector<std::int16_t>& x, int ops) {
  EXPECT_GE(*std::min_element(x.begin(), x.end()), -ops);
  EXPECT_LE(*std::max_element(x.begin(), x.end()), 0);
}

TEST(FmRhythm, EachDrumSoundsWhenKeyedThroughBD) {
  for (const Drum& d : kDrums) {
    SCOPED_TRACE(d.name);
    EXPECT_GT(hit(kRhythm | d.bit), 300);
    // The sound is its own operator's.
    expect_silent(play_hit(kRhythm | d.bit, d.offset), 2 * 5);
  }
}

TEST(FmRhythm, SilentUnlessKeyed) {
  expect_silent(play_hit(kRhythm), 2 * 5);
  // Without the rhythm bit the drum bits key nothing: three silent FM channels.
  expect_silent(play_hit(0x1F), 3);
  // And with it, a drum keys only its own operators.
  for (const Drum& d : kDrums) {
    for (const Drum& other : kDrums) {
      if (other.bit == d.bit || (d.bit == kBass && other.offset == 0x10)) continue;
      SCOPED_TRACE(std::string(d.name) + " with " + other.name + " muted");
      EXPECT_GT(hit(kRhythm | d.bit, other.offset), 300);
    }
  }
}

TEST(FmRhythm, KeyOffThroughBDReleases) {
  Chip c;
  drum_kit(c);
  c.w(0x20 + 0x12, 0x24);  // a sustained tom-tom, released at rate 6 (1227 ms for 96 dB)
  c.w(0x80 + 0x12, 0x06);
  c.w(0xBD, kRhythm | kTom);
  auto held = c.render(fmtest::samples(0.3));
  c.w(0xBD, kRhythm);
  auto released = c.render(fmtest::samples(0.25));
  double level = fmtest::rms(held, held.size() - 1000);
  EXPECT_NEAR(level, 2 * 4084 / std::sqrt(2.0), 50);
  double drop = fmtest::db(fmtest::rms(released, released.size() - 1000) / level);
  EXPECT_NEAR(drop, -96 * 250 / 1227.52, 2.5);
  // Nothing left but the -1 of the sine's lower half, doubled as every drum is.
  auto after = c.render(fmtest::samples(1.0));
  expect_silent(std::vector<std::int16_t>(after.end() - 1000, after.end()), 2 * 5);
}

TEST(FmRhythm, DrumsComeOutAtTwiceAVoicesLevel) {
  // The tom-tom is a plain sine: 2 x 4084 at full level.
  Chip c;
  drum_kit(c);
  c.w(0x20 + 0x12, 0x21);
  c.w(0x60 + 0x12, 0xF0);
  c.w(0xBD, kRhythm | kTom);
  EXPECT_NEAR(fmtest::peak(c.render(2000)), 2 * 4084, 30);
}

// How well the signal repeats after `lag` samples: 1 for a tone of that period, less when
// noise breaks it up.
double repetition(const std::vector<std::int16_t>& x, std::size_t lag) {
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t i = 0; i + lag < x.size(); ++i) {
    xy += double(x[i]) * x[i + lag];
    xx += double(x[i]) * x[i];
    yy += double(x[i + lag]) * x[i + lag];
  }
  return xy / std::sqrt(xx * yy);
}

TEST(FmRhythm, SnareAndHiHatCarryNoiseCymbalAndTomDoNot) {
  // Channels 7 and 8 at F-number 512, block 3: every drum operator repeats after 256 samples.
  struct Case {
    unsigned bit;
    std::uint8_t offset;
    bool noisy;
  };
  for (Case k : {Case{kSnare, 0x14, true}, Case{kHiHat, 0x11, true}, Case{kCymbal, 0x15, false},
                 Case{kTom, 0x12, false}}) {
    SCOPED_TRACE(k.bit);
    Chip c;
    drum_kit(c);
    c.note(7, 512, 3, false);
    c.note(8, 512, 3, false);
    c.w(0x60 + k.offset, 0xF0);  // held at full level
    c.w(0x20 + k.offset, 0x21);
    c.w(0xBD, kRhythm | k.bit);
    auto x = c.render(16384);
    EXPECT_GT(fmtest::rms(x), 2000);
    if (k.noisy) {
      EXPECT_LT(repetition(x, 256), 0.8);
    } else {
      EXPECT_GT(repetition(x, 256), 0.999);
    }
  }
}

TEST(FmRhythm, CymbalSnareAndHiHatFollowChannelSevensPitch) {
  struct Case {
    unsigned bit;
    bool follows;
  };
  for (Case k : {Case{kCymbal, true}, Case{kSnare, true}, Case{kHiHat, true}, Case{kTom, false},
                 Case{kBass, false}}) {
    SCOPED_TRACE(k.bit);
    Chip a, b;
    drum_kit(a, 517);
    drum_kit(b, 300);
    a.w(0xBD, kRhythm | k.bit);
    b.w(0xBD, kRhythm | k.bit);
    const auto x = a.render(4000), y = b.render(4000);
    int most = 0;
    for (std::size_t i = 0; i < x.size(); ++i) most = std::max(most, std::abs(x[i] - y[i]));
    // The others differ only by the -2 of the three silent drums that follow channel 7.
    if (k.follows) {
      EXPECT_GT(most, 1000);
    } else {
      EXPECT_LE(most, 3 * 2);
    }
  }
}

TEST(FmRhythm, BassDrumFollowsTheConnectionBit) {
  auto bass = [](unsigned additive) {
    Chip c;
    drum_kit(c);
    c.op(0x10, OpSetting{0x21, 0, 0xF0, 0x00});
    c.op(0x13, OpSetting{0x21, 0, 0xF0, 0x00});
    c.connect(6, 0, additive);
    c.w(0xBD, kRhythm | kBass);
    return c.render(8192);
  };
  // Frequency modulation: a bright tone; additive: the carrier alone, a sine.
  const double f = 690 * fmtest::kRate * 2 / (1 << 20);
  auto fm = bass(0);
  EXPECT_LT(fmtest::magnitude(fm, f) / (fmtest::rms(fm) * std::sqrt(2.0)), 0.8);
  auto sine = bass(1);
  EXPECT_NEAR(fmtest::magnitude(sine, f) / (fmtest::rms(sine) * std::sqrt(2.0)), 1.0, 0.02);
  EXPECT_NEAR(fmtest::peak(sine), 2 * 4084, 30);
}

TEST(FmRhythm, TheNoiseRunsFromResetAndRepeatsAfter2To23Minus1Samples) {
  // The hi-hat and the snare held at full level with channels 7 and 8 at F-number 0: only the
  // noise moves them. One chip plays them from reset; the other switches rhythm mode on a whole
  // period of the noise and 7000 samples later, and from then on plays the same.
  constexpr std::size_t kPeriod = (1u << 23) - 1;
  auto probe = [](Chip& c) {
    c.w(0x01, 0x20);
    c.op(0x11, OpSetting{0x21, 0x00, 0xF0, 0x0F});
    c.op(0x14, OpSetting{0x21, 0x00, 0xF0, 0x0F});
  };
  Chip early, late;
  probe(early);
  early.w(0xBD, kRhythm | kHiHat | kSnare);
  early.render(7000);
  const auto a = early.render(4000);
  probe(late);
  late.render(kPeriod + 7000);
  late.w(0xBD, kRhythm | kHiHat | kSnare);
  const auto b = late.render(4000);
  EXPECT_TRUE(std::equal(a.begin() + 1, a.end(), b.begin() + 1));  // from the drums' first
  EXPECT_GT(fmtest::rms(a), 5000);
}

TEST(FmRhythm, LeavingRhythmModeGivesTheChannelsBack) {
  Chip c;
  drum_kit(c);
  c.w(0xBD, kRhythm | 0x1F);
  c.render(2000);
  c.w(0xBD, 0);
  c.render(fmtest::samples(3.0));  // the drums release
  // Channel 7 plays a melodic note again, with both of its operators.
  c.sine(7, 580, 4);
  auto x = c.render(fmtest::samples(0.2));
  EXPECT_NEAR(fmtest::frequency(x, 2000), 440.0, 2.2);
  EXPECT_NEAR(fmtest::peak(x, 2000), 4084, 30);
}

}  // namespace
