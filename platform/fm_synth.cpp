#include "platform/fm_synth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

// Operators work in the chip's log domain: a wave gives -log2 of |sine| in 1/256 steps, the
// envelope and levels add attenuation in 0.1875 dB steps (8 log steps each), and one exponent
// table turns the sum back into a 12-bit amplitude. Everything past the tables is integer.
//
// Samples are rendered in runs over which nothing but the phases moves: a run ends where the
// tremolo or vibrato steps (every 64 samples), at a sample after which an envelope may step, and
// after the sample of a write whose effect waits a sample (keys, the tremolo depth).

namespace pc {
namespace {

constexpr unsigned kEnvelopeEnd = 511;  // 9-bit attenuation, about 96 dB
// In decay, sustain and release an envelope past this is set to its end at once.
constexpr unsigned kEnvelopeNearEnd = 504;
constexpr unsigned kNoWave = 0xF00;     // a log magnitude that gives 0 whatever the attenuation
constexpr unsigned kNegative = 0x2000;  // wave entries of the lower half index the negated half
constexpr unsigned kPowHalf = 0x2000;   // past 13 * 256 every amplitude is 0
constexpr unsigned kChunk = 64;         // tremolo steps every 64 samples, vibrato every 1024
// From this log attenuation on an operator's amplitude is 0 at every wave position: what it
// gives is -1 in the lower half of waveform 0, 0 elsewhere.
constexpr unsigned kSilentAttenuation = 12 * 256;

enum class Stage : std::uint8_t { attack, decay, sustain, release };

// A wave entry plus an operator's log attenuation indexes pow directly: no sign test, no clamp
// (log magnitudes stay below 0xF00 and attenuations at or below 511 * 8).
struct Tables {
  std::uint16_t wave[4][1024];
  std::int16_t pow[2 * kPowHalf] = {};

  Tables() {
    std::uint16_t logsin[256];
    for (int i = 0; i < 256; ++i) {
      double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
      logsin[i] = static_cast<std::uint16_t>(std::lround(-std::log2(s) * 256.0));
    }
    for (unsigned i = 0; i < 1024; ++i) {
      unsigned q = i & 255;
      std::uint16_t rising = logsin[q];
      std::uint16_t mirrored = (i & 256) ? logsin[255 - q] : logsin[q];
      bool lower = (i & 512) != 0;
      wave[0][i] = static_cast<std::uint16_t>(mirrored | (lower ? kNegative : 0));
      wave[1][i] = lower ? kNoWave : mirrored;
      wave[2][i] = mirrored;
      wave[3][i] = (i & 256) ? kNoWave : rising;
    }
    for (unsigned a = 0; a < kPowHalf; ++a) {
      unsigned m = a & 255;
      unsigned mant =
          static_cast<unsigned>(std::lround((std::exp2((255 - m) / 256.0) - 1.0) * 1024.0));
      unsigned shift = a >> 8;
      std::int16_t v = static_cast<std::int16_t>(shift > 15 ? 0 : ((mant + 1024) << 1) >> shift);
      pow[a] = v;
      // The chip negates by inverting the bits: the lower half reaches one step further from
      // zero, and an operator with nothing left to play gives -1 there.
      pow[kPowHalf + a] = static_cast<std::int16_t>(~v);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// The drums' noise: two 23-bit sequences of b[n] = b[n-1] ^ b[n-8] ^ b[n-9] ^ b[n-23], one bit a
// sample from reset. A register holds the bits of samples n to n + 22, the bit of n lowest.
constexpr std::uint32_t kNoiseSnareAtReset = 0x1888A8;  // bits of samples 0..22, 0 lowest
constexpr std::uint32_t kNoiseHiHatAtReset = 0x387800;
constexpr std::uint64_t kNoisePeriod = (1u << 23) - 1;

// The noise registers 2^k samples on, as 23 rows each: bit j of the register after the jump is
// the parity of the register before it masked by row j.
struct NoiseJumps {
  std::uint32_t rows[23][23];

  NoiseJumps() {
    // One step: bit j takes bit j + 1; bit 22 is the recurrence of bits 0, 14, 15 and 22.
    for (int j = 0; j < 22; ++j) rows[0][j] = 1u << (j + 1);
    rows[0][22] = 1u | 1u << 14 | 1u << 15 | 1u << 22;
    for (int k = 1; k < 23; ++k) {
      for (int j = 0; j < 23; ++j) {
        std::uint32_t row = 0;
        for (int i = 0; i < 23; ++i) {
          if (rows[k - 1][j] >> i & 1) row ^= rows[k - 1][i];
        }
        rows[k][j] = row;
      }
    }
  }

  std::uint32_t advance(std::uint32_t r, std::uint64_t samples) const {
    samples %= kNoisePeriod;
    for (int k = 0; samples; ++k, samples >>= 1) {
      if (!(samples & 1)) continue;
      std::uint32_t next = 0;
      for (int j = 0; j < 23; ++j) {
        next |= static_cast<std::uint32_t>(std::popcount(r & rows[k][j]) & 1) << j;
      }
      r = next;
    }
    return r;
  }
};

const NoiseJumps& noise_jumps() {
  static const NoiseJumps j;
  return j;
}

// Twice the chip's multiplier, so that 1/2 is an integer.
constexpr std::uint8_t kMult2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key scale attenuation at block 8 by the F-number's top four bits, in 0.75 dB.
constexpr std::uint8_t kKslRom[16] = {0,  32, 40, 45, 48, 51, 53, 55,
                                      56, 58, 59, 60, 61, 62, 63, 64};
// Key scale level field -> right shift of the 6 dB/octave curve: off, 3, 1.5 and 6 dB/octave.
constexpr std::uint8_t kKslShift[4] = {0, 1, 2, 0};
constexpr unsigned kTremoloSteps = 210;

// The envelope clock: the size of the step after sample n at rate 1 to 63 (4 x the 4-bit rate
// plus the key scale offset), 0 for none. Below rate 48 there are steps of 1 after odd samples
// only, chosen by the trailing zeros of a half-sample count; from 48 on a step after every
// sample (after every odd one at 48 to 51), its size from the rate and the sample.
unsigned envelope_step(unsigned rate, std::uint64_t n) {
  const unsigned hi = rate >> 2, lo = rate & 3;
  if (hi < 12) {
    if (!(n & 1) || n < 5) return 0;
    const std::uint64_t count = (n >> 1) - 1;
    if ((count & 0x1FFF) == 0) return 0;
    const unsigned level = hi + static_cast<unsigned>(std::countr_zero(count));
    return level == 11 || (level == 12 && lo >= 2) || (level == 13 && (lo & 1));
  }
  static constexpr std::uint8_t kLowRateMarks[4] = {0b0000, 0b0001, 0b0101, 0b0111};
  const unsigned quarter = n < 2 ? 0 : ((n - 2) >> 1) & 3;
  const unsigned c = std::min(3u, hi - 12 + ((kLowRateMarks[lo] >> quarter) & 1));
  if (c == 0) return n & 1;
  return 1u << (c - 1);
}

struct Operator {
  std::uint32_t phase = 0;       // the 10-bit wave index is bits 9..18
  std::uint32_t phase_step = 0;  // a sample's advance in this run, with vibrato
  std::uint32_t phase_step_without_vibrato = 0;
  std::int32_t output = 0, previous_output = 0;   // the last two, for feedback
  std::uint32_t attenuation = kEnvelopeEnd << 3;  // envelope and levels, in log steps
  std::uint16_t envelope = kEnvelopeEnd;          // 0 (0 dB) to 511, in 0.1875 dB
  Stage stage = Stage::release;
  bool key_on = false;
  std::uint8_t rate = 0;  // of the stage, 0 to 63 (0: no steps)
  // Whether the envelope may change, and the samples n after which it may: (n - 3) & mask == 0.
  bool envelope_moves = false;
  std::uint32_t envelope_wait_mask = 0;
  std::uint16_t levels = 0;  // total level + key scale level + tremolo, in 0.1875 dB
  std::uint16_t key_scale_attenuation = 0;
  std::uint8_t key_scale_rate_offset = 0;
  std::uint8_t sustain_envelope = 0;  // the decay ends where the envelope / 16 equals this
  // The registers' fields.
  bool tremolo = false, vibrato = false, sustains = false, key_scale_rate = false;
  std::uint8_t multiplier = 0, key_scale_level = 0, total_level = 0, attack_rate = 0,
               decay_rate = 0, sustain_level = 0, release_rate = 0, waveform = 0;
};

struct Channel {
  std::uint16_t fnum = 0;
  std::uint8_t block = 0;
  std::uint8_t feedback = 0;
  bool key_on = false;
  bool additive = false;
};

constexpr int kOpOfOffset[32] = {0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,  9,  10, 11, -1, -1,
                                 12, 13, 14, 15, 16, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr int channel_of(int op) {
  return (op / 6) * 3 + (op % 6) % 3;
}
constexpr int modulator_of(int ch) {
  return (ch / 3) * 6 + ch % 3;
}

// Rhythm mode: the operators of channels 6 to 8 and their bits in register 0xBD.
constexpr int kBassMod = 12, kHiHat = 13, kTom = 14, kBassCar = 15, kSnare = 16, kCymbal = 17;
constexpr std::uint8_t kDrumBit[18] = {0, 0, 0, 0,    0,    0,    0,    0,    0,
                                       0, 0, 0, 0x10, 0x01, 0x04, 0x10, 0x08, 0x02};
constexpr std::uint32_t kDrumOps = 0x3F000;

inline std::int32_t op_out(const std::int16_t* pow, const std::uint16_t* wave, std::uint32_t index,
                           std::uint32_t attenuation) {
  return pow[wave[index & 1023] + attenuation];
}

// The bit of the hi-hat's and the cymbal's phases from the hi-hat operator's wave index p and
// the cymbal operator's t.
inline std::uint32_t cymbal_bit(std::uint32_t p, std::uint32_t t) {
  return (((p >> 2) ^ (p >> 7)) | ((p >> 3) ^ (t >> 5)) | ((t >> 3) ^ (t >> 5))) & 1;
}

}  // namespace

struct FmSynth::State {
  Operator op[18];
  Channel ch[9];
  std::uint64_t next_sample = 0;  // since reset: the envelope clock, tremolo and vibrato
  bool wave_select = false, note_select = false, rhythm = false;
  bool deep_tremolo = false;           // in use: a write applies after its sample
  bool deep_tremolo_register = false;  // as written
  bool deep_vibrato = false;
  std::uint8_t drums = 0;
  std::uint32_t pending_keys = 0;     // operators whose key may change after the next sample
  std::uint8_t tremolo_position = 0;  // 0 to 209, a step every 64 samples from reset
  std::uint8_t tremolo_attenuation = 0;
  std::int8_t vibrato_position = 0;
  // The noise registers at sample noise_sample; they run from reset, drums or not.
  std::uint32_t noise_snare = kNoiseSnareAtReset, noise_hihat = kNoiseHiHatAtReset;
  std::uint64_t noise_sample = 0;
  std::uint32_t cymbal_phase_before = 0;  // the cymbal operator's phase a sample ago

  const std::uint16_t* wave_of(const Operator& o) const {
    return tables().wave[wave_select ? o.waveform : 0];
  }

  void update_attenuation(Operator& o) {
    o.attenuation = std::min<unsigned>(kEnvelopeEnd, o.envelope + o.levels) << 3;
  }

  void update_levels(Operator& o) {
    o.levels = static_cast<std::uint16_t>((o.total_level << 2) + o.key_scale_attenuation +
                                          (o.tremolo ? tremolo_attenuation : 0));
    update_attenuation(o);
  }

  // The stage's rate, and when the envelope may next change: every sample while it changes
  // stage or is near its end, on the rate's clock otherwise.
  void update_envelope(Operator& o) {
    unsigned r = 0;
    switch (o.stage) {
      case Stage::attack:
        r = o.attack_rate;
        break;
      case Stage::decay:
        r = o.decay_rate;
        break;
      case Stage::sustain:
        r = o.sustains ? 0 : o.release_rate;
        break;
      case Stage::release:
        r = o.release_rate;
        break;
    }
    o.rate = static_cast<std::uint8_t>(r ? std::min(63u, 4 * r + o.key_scale_rate_offset) : 0);
    bool every_sample = false, moves = o.rate != 0;
    if (o.stage == Stage::attack) {
      every_sample = o.envelope == 0;
      moves = every_sample || (moves && o.rate < 60);  // at rate 60 and more an attack holds
    } else {
      every_sample = (o.envelope >= kEnvelopeNearEnd && o.envelope != kEnvelopeEnd) ||
                     (o.stage == Stage::decay && o.envelope >> 4 == o.sustain_envelope);
      moves = every_sample || (moves && o.envelope != kEnvelopeEnd);
    }
    o.envelope_moves = moves;
    o.envelope_wait_mask = every_sample || o.rate >= 48 ? 0 : (1u << (12 - (o.rate >> 2))) - 1;
  }

  // The envelope after sample n: it shows from the next sample on. A change of stage takes a
  // sample of its own.
  void envelope_after(Operator& o, std::uint64_t n) {
    if (o.stage != Stage::attack && o.envelope >= kEnvelopeNearEnd) o.envelope = kEnvelopeEnd;
    if (o.stage == Stage::attack && o.envelope == 0) {
      o.stage = Stage::decay;
    } else if (o.stage == Stage::decay && o.envelope >> 4 == o.sustain_envelope) {
      o.stage = Stage::sustain;
    } else if (o.rate != 0) {
      const unsigned size = envelope_step(o.rate, n);
      if (o.stage == Stage::attack) {
        if (size && o.rate < 60) {
          const int e = o.envelope;
          o.envelope = static_cast<std::uint16_t>(
              std::max(0, e - (((e + 1) * static_cast<int>(size) + 7) >> 3)));
        }
      } else {
        o.envelope = static_cast<std::uint16_t>(std::min(kEnvelopeEnd, o.envelope + size));
      }
    }
    update_envelope(o);
    update_attenuation(o);
  }

  void update_freq(int c) {
    const Channel& k = ch[c];
    for (int i = 0; i < 2; ++i) {
      Operator& o = op[modulator_of(c) + 3 * i];
      unsigned bit = (note_select ? k.fnum >> 8 : k.fnum >> 9) & 1;
      o.key_scale_rate_offset =
          static_cast<std::uint8_t>((k.block << 1 | bit) >> (o.key_scale_rate ? 0 : 2));
      int ksl = kKslRom[k.fnum >> 6] * 4 - (8 - k.block) * 32;
      o.key_scale_attenuation = static_cast<std::uint16_t>(
          ksl > 0 && o.key_scale_level ? ksl >> kKslShift[o.key_scale_level] : 0);
      o.phase_step_without_vibrato = phase_step(k.fnum, k.block, o.multiplier);
      update_envelope(o);
      update_levels(o);
    }
  }

  static std::uint32_t phase_step(unsigned fnum, unsigned block, unsigned multiplier) {
    return (((fnum << block) >> 1) * kMult2[multiplier]) >> 1;
  }

  bool key_of(int i) const { return ch[channel_of(i)].key_on || (rhythm && (drums & kDrumBit[i])); }

  // Before the sample of a key change: an operator keyed on, or keyed off in its attack, takes no
  // envelope step after that sample.
  void hold_envelopes_of_key_changes(std::uint32_t mask) {
    for (int i = 0; i < 18; ++i) {
      if (!(mask >> i & 1)) continue;
      Operator& o = op[i];
      const bool key = key_of(i);
      if (key != o.key_on && (key || o.stage == Stage::attack)) o.envelope_moves = false;
    }
  }

  // After the sample of a key change. A note starts from the attack, and its phase from 0 plus
  // one sample's advance; the modulator's feedback history runs on. An attack at rate 60 or more
  // starts at 0 dB.
  void update_keys(std::uint32_t mask) {
    for (int i = 0; i < 18; ++i) {
      if (!(mask >> i & 1)) continue;
      Operator& o = op[i];
      const bool key = key_of(i);
      if (key == o.key_on) continue;
      o.key_on = key;
      if (key) {
        o.phase = o.phase_step;
        o.stage = Stage::attack;
        update_envelope(o);
        if (o.rate >= 60) o.envelope = 0;
      } else {
        o.stage = Stage::release;
      }
      update_envelope(o);
      update_attenuation(o);
    }
  }

  void write_op(int index, std::uint8_t group, std::uint8_t v) {
    Operator& o = op[index];
    switch (group) {
      case 0x20:
        o.tremolo = v & 0x80;
        o.vibrato = v & 0x40;
        o.sustains = v & 0x20;
        o.key_scale_rate = v & 0x10;
        o.multiplier = v & 0x0F;
        update_freq(channel_of(index));
        break;
      case 0x40:
        o.key_scale_level = v >> 6;
        o.total_level = v & 0x3F;
        update_freq(channel_of(index));
        break;
      case 0x60:
        o.attack_rate = v >> 4;
        o.decay_rate = v & 0x0F;
        update_envelope(o);
        break;
      case 0x80:
        o.sustain_level = v >> 4;
        o.release_rate = v & 0x0F;
        o.sustain_envelope =
            static_cast<std::uint8_t>(o.sustain_level == 15 ? 31 : o.sustain_level);
        update_envelope(o);
        break;
      case 0xE0:
        o.waveform = v & 3;
        break;
    }
  }

  void write(std::uint8_t reg, std::uint8_t v) {
    if (reg == 0x01) {
      wave_select = v & 0x20;
    } else if (reg == 0x08) {
      note_select = v & 0x40;
      for (int c = 0; c < 9; ++c) update_freq(c);
    } else if (reg == 0xBD) {
      deep_tremolo_register = v & 0x80;
      deep_vibrato = v & 0x40;
      rhythm = v & 0x20;
      drums = v & 0x1F;
      // The drums' keys take effect on the sample after the write's own, as a channel's do.
      pending_keys |= kDrumOps;
    } else if ((reg >= 0xA0 && reg <= 0xA8) || (reg >= 0xB0 && reg <= 0xB8)) {
      int c = reg & 0x0F;
      Channel& k = ch[c];
      if (reg < 0xB0) {
        k.fnum = static_cast<std::uint16_t>((k.fnum & 0x300) | v);
      } else {
        k.fnum = static_cast<std::uint16_t>((k.fnum & 0xFF) | (v & 3) << 8);
        k.block = (v >> 2) & 7;
        k.key_on = v & 0x20;
      }
      update_freq(c);
      if (reg >= 0xB0) pending_keys |= 1u << modulator_of(c) | 1u << (modulator_of(c) + 3);
    } else if (reg >= 0xC0 && reg <= 0xC8) {
      ch[reg & 0x0F].feedback = (v >> 1) & 7;
      ch[reg & 0x0F].additive = v & 1;
    } else if (reg >= 0x20 && reg < 0xA0) {
      int index = kOpOfOffset[reg & 0x1F];
      if (index >= 0) write_op(index, reg & 0xE0, v);
    } else if (reg >= 0xE0 && reg <= 0xF5) {
      int index = kOpOfOffset[reg & 0x1F];
      if (index >= 0) write_op(index, 0xE0, v);
    }
  }

  // The tremolo's position holds 64 samples and runs up and down a triangle of 210 positions.
  void begin_chunk() {
    const unsigned tri =
        tremolo_position < kTremoloSteps / 2 ? tremolo_position : kTremoloSteps - tremolo_position;
    tremolo_attenuation = static_cast<std::uint8_t>(deep_tremolo ? tri >> 2 : tri >> 4);
    static constexpr std::int8_t kVibShape[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    vibrato_position = kVibShape[(next_sample >> 10) & 7];
    for (int i = 0; i < 18; ++i) {
      Operator& o = op[i];
      if (o.tremolo) update_levels(o);
      o.phase_step = o.phase_step_without_vibrato;
      if (o.vibrato && vibrato_position != 0) {
        const Channel& k = ch[channel_of(i)];
        int delta = k.fnum >> (deep_vibrato ? 7 : 8);
        int off = (vibrato_position == 2 || vibrato_position == -2) ? delta : delta >> 1;
        int f = k.fnum + (vibrato_position < 0 ? -off : off);
        o.phase_step = phase_step(static_cast<unsigned>(f), k.block, o.multiplier);
      }
    }
  }

  // Whether the operator has nothing to play through the next run: its attenuation leaves no
  // amplitude at any wave position, and its envelope is not in an attack that may bring one.
  static bool silent_through_chunk(const Operator& o) {
    return o.attenuation >= kSilentAttenuation && !(o.stage == Stage::attack && o.envelope_moves);
  }
  // The envelope steps of the n samples from next_sample, for an operator whose output does not
  // depend on them.
  void run_envelope(Operator& o, std::uint32_t n);

  // The two-operator channels from first to last - 1 into mix, those with nothing to play as
  // changes of their output into steps (steps[i] is added to samples i on); returns whether
  // there were any.
  bool render_melodic(int first, int last, std::int32_t* mix, std::int32_t* steps, std::uint32_t n);
  void render_silent_channel(int c, std::int32_t* steps, std::uint32_t n);
  void render_rhythm(std::int32_t* mix, std::uint32_t n);
  void render_silent_drums(std::int32_t* mix, std::uint32_t n);
};

namespace {

// One channel's two operators while their envelopes stand still. Connection and feedback are
// masks rather than branches so that channels can run side by side.
struct Lane {
  const std::uint16_t* mod_wave;
  const std::uint16_t* car_wave;
  std::uint32_t mod_phase, car_phase, mod_step, car_step, mod_attenuation, car_attenuation;
  std::int32_t mod_output, mod_previous_output;
  std::uint32_t feedback_shift;
  std::int32_t feedback_mask, fm_mask, additive_mask;
};

// Several channels a sample: each one's feedback makes a chain from sample to sample, and
// interleaving the chains keeps the processor busy.
template <int L>
void run_lanes(const std::int16_t* pow, Lane* lanes, std::int32_t* mix, std::uint32_t n) {
  Lane l[L];
  for (int j = 0; j < L; ++j) l[j] = lanes[j];
  for (std::uint32_t i = 0; i < n; ++i) {
    std::int32_t sum = 0;
#pragma GCC unroll 3
    for (int j = 0; j < L; ++j) {
      Lane& a = l[j];
      std::int32_t mod =
          ((a.mod_output + a.mod_previous_output) >> a.feedback_shift) & a.feedback_mask;
      a.mod_previous_output = a.mod_output;
      a.mod_output = op_out(pow, a.mod_wave, (a.mod_phase >> 9) + static_cast<std::uint32_t>(mod),
                            a.mod_attenuation);
      std::uint32_t pm = static_cast<std::uint32_t>(a.mod_output & a.fm_mask);
      sum += op_out(pow, a.car_wave, (a.car_phase >> 9) + pm, a.car_attenuation) +
             (a.mod_output & a.additive_mask);
      a.mod_phase += a.mod_step;
      a.car_phase += a.car_step;
    }
    mix[i] += sum;
  }
  for (int j = 0; j < L; ++j) lanes[j] = l[j];
}

constexpr void (*kRunLanes[4])(const std::int16_t*, Lane*, std::int32_t*, std::uint32_t) = {
    nullptr, run_lanes<1>, run_lanes<2>, run_lanes<3>};

// Samples from n up to and including the next one after which the operator's envelope may
// change.
inline std::uint32_t until_envelope(const Operator& o, std::uint64_t n) {
  if (!o.envelope_moves) return UINT32_MAX;
  return 1 + ((3u - static_cast<std::uint32_t>(n)) & o.envelope_wait_mask);
}

inline bool envelope_due(const Operator& o, std::uint64_t n) {
  return o.envelope_moves && ((static_cast<std::uint32_t>(n) - 3u) & o.envelope_wait_mask) == 0;
}

}  // namespace

void FmSynth::State::run_envelope(Operator& o, std::uint32_t n) {
  const std::uint64_t end = next_sample + n;
  for (std::uint64_t at = next_sample + until_envelope(o, next_sample) - 1;
       o.envelope_moves && at < end; at += until_envelope(o, at + 1)) {
    envelope_after(o, at);
  }
}

bool FmSynth::State::render_melodic(int first, int last, std::int32_t* mix, std::int32_t* steps,
                                    std::uint32_t n) {
  int sounding[9];
  int count = 0;
  for (int c = first; c < last; ++c) {
    Operator& m = op[modulator_of(c)];
    Operator& k = op[modulator_of(c) + 3];
    if (silent_through_chunk(m) && silent_through_chunk(k)) {
      if (count == c - first) std::fill_n(steps, n + 1, 0);  // the first silent one
      render_silent_channel(c, steps, n);
      run_envelope(m, n);
      run_envelope(k, n);
    } else {
      sounding[count++] = c;
    }
  }
  const std::int16_t* pow = tables().pow;
  for (int g = 0; g < count; g += 3) {
    int lanes = std::min(3, count - g);
    Operator* ops[6];
    Lane lane[3];
    for (int j = 0; j < lanes; ++j) {
      int c = sounding[g + j];
      ops[2 * j] = &op[modulator_of(c)];
      ops[2 * j + 1] = &op[modulator_of(c) + 3];
      const Channel& k = ch[c];
      Lane& a = lane[j];
      a.mod_wave = wave_of(*ops[2 * j]);
      a.car_wave = wave_of(*ops[2 * j + 1]);
      a.mod_phase = ops[2 * j]->phase;
      a.car_phase = ops[2 * j + 1]->phase;
      a.mod_step = ops[2 * j]->phase_step;
      a.car_step = ops[2 * j + 1]->phase_step;
      a.mod_output = ops[2 * j]->output;
      a.mod_previous_output = ops[2 * j]->previous_output;
      a.feedback_shift = 9 - k.feedback;
      a.feedback_mask = k.feedback ? -1 : 0;
      a.fm_mask = k.additive ? 0 : -1;
      a.additive_mask = k.additive ? -1 : 0;
    }
    for (std::uint32_t i = 0; i < n;) {
      std::uint32_t len = n - i;
      for (int j = 0; j < 2 * lanes; ++j) {
        len = std::min(len, until_envelope(*ops[j], next_sample + i));
      }
      for (int j = 0; j < lanes; ++j) {
        lane[j].mod_attenuation = ops[2 * j]->attenuation;
        lane[j].car_attenuation = ops[2 * j + 1]->attenuation;
      }
      kRunLanes[lanes](pow, lane, mix + i, len);
      i += len;
      const std::uint64_t last_sample = next_sample + i - 1;
      for (int j = 0; j < 2 * lanes; ++j) {
        if (envelope_due(*ops[j], last_sample)) envelope_after(*ops[j], last_sample);
      }
    }
    for (int j = 0; j < lanes; ++j) {
      ops[2 * j]->phase = lane[j].mod_phase;
      ops[2 * j + 1]->phase = lane[j].car_phase;
      ops[2 * j]->output = lane[j].mod_output;
      ops[2 * j]->previous_output = lane[j].mod_previous_output;
    }
  }
  return count < last - first;
}

namespace {

constexpr std::uint32_t kHalfWave = 1u << 18;  // of the phase: 512 wave positions

// Samples from a phase until the first one in the next half of the wave, or n if that is no
// sooner (n at most 64).
inline std::uint32_t until_next_half(std::uint32_t phase, std::uint32_t step, std::uint32_t n) {
  const std::uint32_t left = kHalfWave - (phase & (kHalfWave - 1));
  if (n * step < left) return n;
  return std::min(n, (left + step - 1) / step);
}

}  // namespace

// A silent channel gives -1 wherever an operator on waveform 0 is in its lower half (its
// modulator only in additive connection). So its output holds while neither wave enters a new
// half; only on a half's first wave position can the -1 of the modulation or of feedback move
// an operator back into the other half, and those samples are taken one by one, as are samples
// whose feedback history is still that of a sounding modulator.
void FmSynth::State::render_silent_channel(int c, std::int32_t* steps, std::uint32_t n) {
  Operator& m = op[modulator_of(c)];
  Operator& k = op[modulator_of(c) + 3];
  const Channel& h = ch[c];
  // The wave index bit of the lower half where it gives -1, or 0.
  const std::uint32_t m_lower = wave_select && m.waveform ? 0 : 512;
  const std::uint32_t k_lower = wave_select && k.waveform ? 0 : 512;
  const std::uint32_t mstep = m.phase_step, kstep = k.phase_step;
  std::uint32_t mp = m.phase, kp = k.phase;
  std::int32_t o1 = m.output, o0 = m.previous_output;
  auto settled = [](std::int32_t o) { return o == 0 || o == -1; };
  for (std::uint32_t i = 0; i < n;) {
    const bool at_half_start = ((mp >> 9) & 511) == 0 || ((kp >> 9) & 511) == 0;
    if (at_half_start || (h.feedback && !(settled(o1) && settled(o0)))) {
      const std::int32_t last = o1, before_last = o0;
      const std::int32_t mod = h.feedback ? (o1 + o0) >> (9 - h.feedback) : 0;
      o0 = o1;
      o1 = (((mp >> 9) + static_cast<std::uint32_t>(mod)) & m_lower) ? -1 : 0;
      const std::uint32_t pm = h.additive ? 0 : static_cast<std::uint32_t>(o1);
      const std::int32_t v = ((((kp >> 9) + pm) & k_lower) ? -1 : 0) + (h.additive ? o1 : 0);
      steps[i++] += v;
      mp += mstep;
      kp += kstep;
      // Where nothing moves, not even the feedback history, every further sample is this one.
      if (mstep == 0 && kstep == 0 && o1 == last && last == before_last) break;
      steps[i] -= v;
      continue;
    }
    const std::uint32_t len = until_next_half(kp, kstep, until_next_half(mp, mstep, n - i));
    const std::int32_t mo = ((mp >> 9) & m_lower) ? -1 : 0;
    const std::int32_t v = (((kp >> 9) & k_lower) ? -1 : 0) + (h.additive ? mo : 0);
    steps[i] += v;
    steps[i + len] -= v;
    o0 = len > 1 ? mo : o1;
    o1 = mo;
    mp += len * mstep;
    kp += len * kstep;
    i += len;
  }
  m.phase = mp;
  k.phase = kp;
  m.output = o1;
  m.previous_output = o0;
}

void FmSynth::State::render_rhythm(std::int32_t* mix, std::uint32_t n) {
  Operator& bm = op[kBassMod];
  Operator& bc = op[kBassCar];
  Operator& hh = op[kHiHat];
  Operator& tom = op[kTom];
  Operator& sd = op[kSnare];
  Operator& cy = op[kCymbal];
  Operator* all[6] = {&bm, &bc, &hh, &tom, &sd, &cy};
  const std::int16_t* pow = tables().pow;
  const Channel& bch = ch[6];
  const std::int32_t fb_mask = bch.feedback ? -1 : 0;
  const std::uint32_t fb_shift = 9 - bch.feedback;
  const std::int32_t fm_mask = bch.additive ? 0 : -1;
  const std::uint16_t* bm_wave = wave_of(bm);
  const std::uint16_t* bc_wave = wave_of(bc);
  const std::uint16_t* hh_wave = wave_of(hh);
  const std::uint16_t* tom_wave = wave_of(tom);
  const std::uint16_t* sd_wave = wave_of(sd);
  const std::uint16_t* cy_wave = wave_of(cy);
  if (std::all_of(all, all + 6, [](const Operator* o) { return silent_through_chunk(*o); })) {
    render_silent_drums(mix, n);
    for (Operator* o : all) run_envelope(*o, n);
    return;
  }
  if (noise_sample != next_sample) {
    noise_snare = noise_jumps().advance(noise_snare, next_sample - noise_sample);
    noise_hihat = noise_jumps().advance(noise_hihat, next_sample - noise_sample);
  }
  // Both noise registers side by side, the snare's in the low half.
  std::uint64_t noise = noise_snare | std::uint64_t{noise_hihat} << 32;
  constexpr std::uint64_t kLowBits = 0x0000000100000001, kKept = 0x003FFFFF003FFFFF;
  std::uint32_t bmp = bm.phase, bcp = bc.phase, hhp = hh.phase, tomp = tom.phase, sdp = sd.phase,
                cyp = cy.phase, cy_before = cymbal_phase_before;
  std::int32_t o1 = bm.output, o0 = bm.previous_output;
  for (std::uint32_t i = 0; i < n;) {
    std::uint32_t len = n - i;
    for (const Operator* o : all) len = std::min(len, until_envelope(*o, next_sample + i));
    const std::uint32_t bma = bm.attenuation, bca = bc.attenuation, hha = hh.attenuation,
                        toma = tom.attenuation, sda = sd.attenuation, cya = cy.attenuation;
    for (std::uint32_t end = i + len; i < end; ++i) {
      // Bass drum: an ordinary two-operator voice; additive connection plays the carrier alone.
      const std::int32_t mod = ((o1 + o0) >> fb_shift) & fb_mask;
      o0 = o1;
      o1 = op_out(pow, bm_wave, (bmp >> 9) + static_cast<std::uint32_t>(mod), bma);
      std::int32_t sum =
          op_out(pow, bc_wave, (bcp >> 9) + static_cast<std::uint32_t>(o1 & fm_mask), bca);
      // Hi-hat, snare and cymbal take their phases from bits of the hi-hat and cymbal
      // operators' phases and the noise; the hi-hat sees the cymbal's of the sample before.
      const std::uint32_t p = hhp >> 9;
      const std::uint32_t xh = cymbal_bit(p, cy_before >> 9), xc = cymbal_bit(p, cyp >> 9);
      const std::uint32_t hn = static_cast<std::uint32_t>(noise >> 32) & 1;
      const std::uint32_t sn = static_cast<std::uint32_t>(noise) & 1;
      sum += op_out(pow, hh_wave, (xh << 9) | ((xh ^ hn) ? 0xD0 : 0x34), hha);
      const std::uint32_t b8 = (p >> 8) & 1;
      sum += op_out(pow, sd_wave, (b8 << 9) | ((b8 ^ sn) << 8), sda);
      sum += op_out(pow, cy_wave, (xc << 9) | 0x80, cya);
      sum += op_out(pow, tom_wave, tomp >> 9, toma);
      mix[i] += sum * 2;  // the drums come out at twice a voice's level
      cy_before = cyp;
      const std::uint64_t bits = ((noise >> 22) ^ (noise >> 15) ^ (noise >> 14) ^ noise) & kLowBits;
      noise = ((noise >> 1) & kKept) | bits << 22;
      bmp += bm.phase_step;
      bcp += bc.phase_step;
      hhp += hh.phase_step;
      tomp += tom.phase_step;
      sdp += sd.phase_step;
      cyp += cy.phase_step;
    }
    const std::uint64_t last_sample = next_sample + i - 1;
    for (Operator* o : all) {
      if (envelope_due(*o, last_sample)) envelope_after(*o, last_sample);
    }
  }
  bm.phase = bmp;
  bc.phase = bcp;
  hh.phase = hhp;
  tom.phase = tomp;
  sd.phase = sdp;
  cy.phase = cyp;
  bm.output = o1;
  bm.previous_output = o0;
  cymbal_phase_before = cy_before;
  noise_snare = static_cast<std::uint32_t>(noise);
  noise_hihat = static_cast<std::uint32_t>(noise >> 32);
  noise_sample = next_sample + n;
}

// Drums with nothing to play, each -2 where its wave is in the lower half (the bass drum by its
// carrier): the noise does not show.
void FmSynth::State::render_silent_drums(std::int32_t* mix, std::uint32_t n) {
  Operator& bm = op[kBassMod];
  Operator& bc = op[kBassCar];
  Operator& hh = op[kHiHat];
  Operator& tom = op[kTom];
  Operator& sd = op[kSnare];
  Operator& cy = op[kCymbal];
  auto lower = [this](const Operator& o) -> std::uint32_t {
    return wave_select && o.waveform ? 0 : 1;
  };
  const std::uint32_t bm_lower = lower(bm) << 9, bc_lower = lower(bc) << 9, hh_lower = lower(hh),
                      sd_lower = lower(sd), cy_lower = lower(cy), tom_lower = lower(tom);
  const Channel& bch = ch[6];
  const std::int32_t fb_mask = bch.feedback ? -1 : 0;
  const std::uint32_t fb_shift = 9 - bch.feedback;
  const std::int32_t fm_mask = bch.additive ? 0 : -1;
  std::uint32_t bmp = bm.phase, bcp = bc.phase, hhp = hh.phase, tomp = tom.phase, sdp = sd.phase,
                cyp = cy.phase, cy_before = cymbal_phase_before;
  std::int32_t o1 = bm.output, o0 = bm.previous_output;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int32_t mod = ((o1 + o0) >> fb_shift) & fb_mask;
    o0 = o1;
    o1 = -static_cast<std::int32_t>(((bmp >> 9) + static_cast<std::uint32_t>(mod)) & bm_lower) >> 9;
    const std::uint32_t bass =
        (((bcp >> 9) + static_cast<std::uint32_t>(o1 & fm_mask)) & bc_lower) >> 9;
    const std::uint32_t p = hhp >> 9;
    const std::uint32_t below = bass + (cymbal_bit(p, cy_before >> 9) & hh_lower) +
                                ((p >> 8) & sd_lower) + (cymbal_bit(p, cyp >> 9) & cy_lower) +
                                ((tomp >> 18) & tom_lower);
    mix[i] -= 2 * static_cast<std::int32_t>(below);
    cy_before = cyp;
    bmp += bm.phase_step;
    bcp += bc.phase_step;
    hhp += hh.phase_step;
    tomp += tom.phase_step;
    sdp += sd.phase_step;
    cyp += cy.phase_step;
  }
  bm.phase = bmp;
  bc.phase = bcp;
  hh.phase = hhp;
  tom.phase = tomp;
  sd.phase = sdp;
  cy.phase = cyp;
  bm.output = o1;
  bm.previous_output = o0;
  cymbal_phase_before = cy_before;
}

FmSynth::FmSynth() : state_(std::make_unique<State>()) {
  tables();
  noise_jumps();
}
FmSynth::~FmSynth() = default;

void FmSynth::reset() {
  *state_ = State{};
}

void FmSynth::write(std::uint8_t reg, std::uint8_t value) {
  state_->write(reg, value);
}

void FmSynth::generate(std::int16_t* out, std::size_t count) {
  State& s = *state_;
  std::int32_t mix[kChunk];
  std::int32_t steps[kChunk + 1];
  while (count > 0) {
    std::uint32_t room = kChunk - static_cast<std::uint32_t>(s.next_sample & (kChunk - 1));
    std::uint32_t n = count < room ? static_cast<std::uint32_t>(count) : room;
    const bool tremolo_depth_changes = s.deep_tremolo != s.deep_tremolo_register;
    // The write's own sample still plays the old keys and tremolo depth.
    if (s.pending_keys || tremolo_depth_changes) n = 1;
    s.begin_chunk();
    if (s.pending_keys) s.hold_envelopes_of_key_changes(s.pending_keys);
    std::fill_n(mix, n, 0);
    const bool stepped = s.render_melodic(0, s.rhythm ? 6 : 9, mix, steps, n);
    if (s.rhythm) {
      s.render_rhythm(mix, n);
    } else {
      s.cymbal_phase_before = s.op[kCymbal].phase - s.op[kCymbal].phase_step;
    }
    if (stepped) {
      std::int32_t level = 0;
      for (std::uint32_t i = 0; i < n; ++i) {
        level += steps[i];
        out[i] = static_cast<std::int16_t>(std::clamp(mix[i] + level, -32768, 32767));
      }
    } else {
      for (std::uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
      }
    }
    s.next_sample += n;
    if ((s.next_sample & (kChunk - 1)) == 0) {
      s.tremolo_position = static_cast<std::uint8_t>((s.tremolo_position + 1) % kTremoloSteps);
    }
    if (s.pending_keys) {
      s.update_keys(s.pending_keys);
      s.pending_keys = 0;
    }
    s.deep_tremolo = s.deep_tremolo_register;
    out += n;
    count -= n;
  }
}

}  // namespace pc
