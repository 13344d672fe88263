#include "platform/fm_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// Operators work in the chip's log domain: a wave gives -log2 of |sine| in 1/256 steps, the
// envelope and levels add attenuation in 0.1875 dB steps (8 log steps each), and one exponent
// table turns the sum back into a 12-bit amplitude. Everything past the tables is integer.

namespace pc {
namespace {

constexpr unsigned kEnvMax = 511;       // 9-bit attenuation, about 96 dB
constexpr unsigned kNoWave = 0xF00;     // a log magnitude that always gives 0
constexpr unsigned kNegative = 0x2000;  // wave entries of the lower half index the negated half
constexpr unsigned kPowHalf = 0x2000;   // past 13 * 256 every amplitude is 0
// An attenuation past both halves of pow, into zeros: level 63 is true silence, where an
// envelope at its end still gives -1 in the lower half.
constexpr unsigned kMuted = 2 * kPowHalf;
constexpr unsigned kPowSize = kMuted + kPowHalf + kNoWave + 1;
constexpr unsigned kChunk = 64;  // tremolo steps every 64 samples, vibrato every 1024

enum : std::uint8_t { kAttack, kDecay, kSustain, kRelease };

// A wave entry plus an operator's log attenuation indexes pow directly: no sign test, no clamp
// (log magnitudes stay below 0xF00 and attenuations below 0x1000, or are kMuted).
struct Tables {
  std::uint16_t wave[4][1024];
  std::int16_t pow[kPowSize] = {};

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
      // zero, and a silent operator gives -1 there.
      pow[kPowHalf + a] = static_cast<std::int16_t>(~v);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// Twice the chip's multiplier, so that 1/2 is an integer.
constexpr std::uint8_t kMult2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key scale attenuation at block 8 by the F-number's top four bits, in 0.75 dB.
constexpr std::uint8_t kKslRom[16] = {0,  32, 40, 45, 48, 51, 53, 55,
                                      56, 58, 59, 60, 61, 62, 63, 64};
// Key scale level field -> right shift of the 6 dB/octave curve: off, 3, 1.5 and 6 dB/octave.
constexpr std::uint8_t kKslShift[4] = {0, 1, 2, 0};
// Envelope increments over 8 ticks. Rates below 48 tick every 2^(12 - rate/4) samples.
constexpr std::uint8_t kEgRows[17][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2},
    {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr unsigned kTremoloSteps = 210;

struct Op {
  std::uint32_t phase = 0;  // the 10-bit wave index is bits 9..18
  std::uint32_t inc = 0;    // with vibrato, for the current chunk
  std::uint32_t inc_base = 0;
  std::uint32_t att8 = kEnvMax << 3;  // log attenuation of envelope and levels
  std::uint32_t eg_mask = 0;
  std::int32_t out = 0, prev = 0;  // last two outputs, for feedback
  std::uint16_t env = kEnvMax;
  std::uint16_t levels = 0;  // total level + key scale level + tremolo, 0.1875 dB
  std::uint16_t ksl_att = 0;
  std::uint16_t sl_env = 0;
  std::uint8_t state = kRelease;
  bool key = false;
  bool eg_on = false;
  std::uint8_t rate = 0, eg_shift = 0, row = 16;
  std::uint8_t rof = 0;
  // register fields
  bool am = false, vib = false, egt = false, ksr = false;
  std::uint8_t mult = 0, ksl = 0, tl = 0, ar = 0, dr = 0, sl = 0, rr = 0, ws = 0;
};

struct Channel {
  std::uint16_t fnum = 0;
  std::uint8_t block = 0;
  std::uint8_t fb = 0;
  bool kon = false;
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
constexpr std::uint32_t kAllOps = (1u << 18) - 1;
constexpr std::uint32_t kLateDrums = 1u << kBassMod | 1u << kBassCar | 1u << kCymbal;

inline std::int32_t op_out(const std::int16_t* pow, const std::uint16_t* wave, std::uint32_t index,
                           std::uint32_t att8) {
  return pow[wave[index & 1023] + att8];
}

inline bool silent(const Op& o) {
  return o.env >= kEnvMax && (o.state != kAttack || o.rate == 0);
}

}  // namespace

struct FmSynth::State {
  Op op[18];
  Channel ch[9];
  std::uint32_t counter = 0;  // samples since reset: envelope ticks and the vibrato position
  std::uint32_t tremolo_pos = 0;
  std::uint32_t noise = 1;
  bool wave_select = false, note_select = false;
  bool csm = false;  // kept; keying by timer 1 in this mode belongs to the machine's timers
  bool deep_am = false, deep_vib = false, rhythm = false;
  std::uint8_t drums = 0;
  std::uint32_t pending_keys = 0;  // operators whose key changes after the next sample
  std::uint8_t am_value = 0;
  std::int8_t vib_pos = 0;

  const std::uint16_t* wave_of(const Op& o) const { return tables().wave[wave_select ? o.ws : 0]; }

  void update_att(Op& o) {
    if (o.tl == 63) {
      // The driver's volume 0 writes level 63 and relies on it being silence.
      o.att8 = kMuted;
      return;
    }
    o.att8 = std::min<unsigned>(kEnvMax, o.env + o.levels) << 3;
  }

  void update_levels(Op& o) {
    o.levels = static_cast<std::uint16_t>((o.tl << 2) + o.ksl_att + (o.am ? am_value : 0));
    update_att(o);
  }

  // Leaving the attack at 0 dB, and the decay at the sustain level, takes a step of its own:
  // the envelope holds its level for that sample whatever the rate.
  static bool changes_state(const Op& o) {
    return (o.state == kAttack && o.env == 0) || (o.state == kDecay && o.env >= o.sl_env);
  }

  void update_eg(Op& o) {
    if (changes_state(o)) {
      o.rate = 63;
      o.row = 16;
      o.eg_shift = 0;
      o.eg_mask = 0;
      o.eg_on = true;
      return;
    }
    unsigned r = 0;
    switch (o.state) {
      case kAttack:
        r = o.ar;
        break;
      case kDecay:
        r = o.dr;
        break;
      case kSustain:
        r = o.egt ? 0 : o.rr;
        break;
      default:
        r = o.rr;
        break;
    }
    o.rate = static_cast<std::uint8_t>(r ? std::min(63u, 4 * r + o.rof) : 0);
    if (o.rate == 0) {
      o.row = 16;
      o.eg_shift = 0;
      o.eg_mask = 0;
    } else if (o.rate < 48) {
      o.row = o.rate & 3;
      o.eg_shift = static_cast<std::uint8_t>(12 - (o.rate >> 2));
      o.eg_mask = (1u << o.eg_shift) - 1;
    } else {
      o.row = static_cast<std::uint8_t>(o.rate < 52 ? o.rate & 3 : o.rate - 48);
      o.eg_shift = 0;
      o.eg_mask = 0;
    }
    o.eg_on = o.rate != 0 && (o.state == kAttack || o.env < kEnvMax);
  }

  // The envelope's step after sample cnt: it shows from the next sample on.
  void eg_step(Op& o, std::uint32_t cnt) {
    if (changes_state(o)) {
      o.state = o.state == kAttack ? kDecay : kSustain;
      update_eg(o);
      return;
    }
    unsigned inc = kEgRows[o.row][(cnt >> o.eg_shift) & 7];
    if (o.state == kAttack) {
      int e = o.env;
      if (o.rate >= 60) {
        e = 0;
      } else if (inc) {
        e += ((-e - 1) * static_cast<int>(inc)) >> 3;
      }
      o.env = static_cast<std::uint16_t>(std::max(e, 0));
      if (o.env == 0) update_eg(o);
    } else if (inc) {
      unsigned e = std::min<unsigned>(kEnvMax, o.env + inc);
      o.env = static_cast<std::uint16_t>(e);
      if (o.state == kDecay && e >= o.sl_env) {
        update_eg(o);
      } else if (e >= kEnvMax) {
        o.eg_on = false;
      }
    }
    update_att(o);
  }

  // An operator nobody can hear in these n samples: its envelope and phase still run, and its
  // feedback history is what a silent operator gives: -1 in the lower half of a sine, else 0.
  void skip(Op& o, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n && o.eg_on; ++i) {
      std::uint32_t cnt = counter + i;
      if ((cnt & o.eg_mask) == 0) eg_step(o, cnt);
    }
    const std::uint16_t* wave = wave_of(o);
    auto silent_out = [wave](std::uint32_t phase) {
      return (wave[(phase >> 9) & 1023] & kNegative) ? -1 : 0;
    };
    o.phase += o.inc * n;
    o.prev = n > 1 ? silent_out(o.phase - 2 * o.inc) : o.out;
    o.out = silent_out(o.phase - o.inc);
  }

  void update_freq(int c) {
    const Channel& k = ch[c];
    for (int i = 0; i < 2; ++i) {
      Op& o = op[modulator_of(c) + 3 * i];
      unsigned bit = (note_select ? k.fnum >> 8 : k.fnum >> 9) & 1;
      o.rof = static_cast<std::uint8_t>((k.block << 1 | bit) >> (o.ksr ? 0 : 2));
      int ksl = kKslRom[k.fnum >> 6] * 4 - (8 - k.block) * 32;
      o.ksl_att = static_cast<std::uint16_t>(ksl > 0 && o.ksl ? ksl >> kKslShift[o.ksl] : 0);
      o.inc_base = phase_inc(k.fnum, k.block, o.mult);
      update_eg(o);
      update_levels(o);
    }
  }

  static std::uint32_t phase_inc(unsigned fnum, unsigned block, unsigned mult) {
    return (((fnum << block) >> 1) * kMult2[mult]) >> 1;
  }

  // Keys of the operators in mask: a note starts from phase 0 and the attack, but the
  // modulator's feedback history runs on.
  void update_keys(std::uint32_t mask) {
    for (int i = 0; i < 18; ++i) {
      if (!(mask >> i & 1)) continue;
      Op& o = op[i];
      bool key = ch[channel_of(i)].kon || (rhythm && (drums & kDrumBit[i]));
      if (key == o.key) continue;
      o.key = key;
      if (key) {
        o.phase = 0;
        o.state = kAttack;
        update_eg(o);
        if (o.rate >= 60) {
          o.env = 0;
          update_eg(o);
        }
      } else {
        o.state = kRelease;
        update_eg(o);
      }
      update_att(o);
    }
  }

  void write_op(int index, std::uint8_t group, std::uint8_t v) {
    Op& o = op[index];
    switch (group) {
      case 0x20:
        o.am = v & 0x80;
        o.vib = v & 0x40;
        o.egt = v & 0x20;
        o.ksr = v & 0x10;
        o.mult = v & 0x0F;
        update_freq(channel_of(index));
        break;
      case 0x40:
        o.ksl = v >> 6;
        o.tl = v & 0x3F;
        update_freq(channel_of(index));
        break;
      case 0x60:
        o.ar = v >> 4;
        o.dr = v & 0x0F;
        update_eg(o);
        break;
      case 0x80:
        o.sl = v >> 4;
        o.rr = v & 0x0F;
        o.sl_env = static_cast<std::uint16_t>(o.sl == 15 ? 31 << 4 : o.sl << 4);
        update_eg(o);
        break;
      case 0xE0:
        o.ws = v & 3;
        break;
    }
  }

  void write(std::uint8_t reg, std::uint8_t v) {
    if (reg == 0x01) {
      wave_select = v & 0x20;
    } else if (reg == 0x08) {
      csm = v & 0x80;
      note_select = v & 0x40;
      for (int c = 0; c < 9; ++c) update_freq(c);
    } else if (reg == 0xBD) {
      deep_am = v & 0x80;
      deep_vib = v & 0x40;
      rhythm = v & 0x20;
      drums = v & 0x1F;
      // The bass drum and cymbal take their keys a sample later than the other drums.
      pending_keys |= kLateDrums;
      update_keys(kAllOps & ~kLateDrums);
    } else if ((reg >= 0xA0 && reg <= 0xA8) || (reg >= 0xB0 && reg <= 0xB8)) {
      int c = reg & 0x0F;
      Channel& k = ch[c];
      if (reg < 0xB0) {
        k.fnum = static_cast<std::uint16_t>((k.fnum & 0x300) | v);
      } else {
        k.fnum = static_cast<std::uint16_t>((k.fnum & 0xFF) | (v & 3) << 8);
        k.block = (v >> 2) & 7;
        k.kon = v & 0x20;
      }
      update_freq(c);
      // A channel's key takes effect on the sample after the write's own.
      if (reg >= 0xB0) pending_keys |= 1u << modulator_of(c) | 1u << (modulator_of(c) + 3);
    } else if (reg >= 0xC0 && reg <= 0xC8) {
      ch[reg & 0x0F].fb = (v >> 1) & 7;
      ch[reg & 0x0F].additive = v & 1;
    } else if (reg >= 0x20 && reg < 0xA0) {
      int index = kOpOfOffset[reg & 0x1F];
      if (index >= 0) write_op(index, reg & 0xE0, v);
    } else if (reg >= 0xE0 && reg <= 0xF5) {
      int index = kOpOfOffset[reg & 0x1F];
      if (index >= 0) write_op(index, 0xE0, v);
    }
  }

  void begin_chunk() {
    unsigned tri = tremolo_pos < kTremoloSteps / 2 ? tremolo_pos : kTremoloSteps - 1 - tremolo_pos;
    am_value = static_cast<std::uint8_t>(deep_am ? tri >> 2 : tri >> 4);
    static constexpr std::int8_t kVibShape[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    vib_pos = kVibShape[(counter >> 10) & 7];
    for (int i = 0; i < 18; ++i) {
      Op& o = op[i];
      if (o.am) update_levels(o);
      o.inc = o.inc_base;
      if (o.vib && vib_pos != 0) {
        const Channel& k = ch[channel_of(i)];
        int delta = k.fnum >> (deep_vib ? 7 : 8);
        int off = (vib_pos == 2 || vib_pos == -2) ? delta : delta >> 1;
        int f = k.fnum + (vib_pos < 0 ? -off : off);
        o.inc = phase_inc(static_cast<unsigned>(f), k.block, o.mult);
      }
    }
  }

  // The two-operator channels from first to last - 1.
  void render_melodic(int first, int last, std::int32_t* mix, std::uint32_t n);
  void render_rhythm(std::int32_t* mix, std::uint32_t n);

  // A 23-bit shift register, x^23 + x^18 + 1; returns its new output bit.
  std::uint32_t step_noise() {
    noise = (noise >> 1) | (((noise ^ (noise >> 5)) & 1) << 22);
    return noise & 1;
  }
};

namespace {

// One channel's two operators while their envelopes stand still. Connection and feedback are
// masks rather than branches so that channels can run side by side.
struct Lane {
  const std::uint16_t* mw;
  const std::uint16_t* kw;
  std::uint32_t mp, kp, minc, kinc, matt, katt;
  std::int32_t o1, o0;
  std::uint32_t fb_shift;
  std::int32_t fb_mask, fm_mask, add_mask;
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
      std::int32_t mod = ((a.o1 + a.o0) >> a.fb_shift) & a.fb_mask;
      a.o0 = a.o1;
      a.o1 = op_out(pow, a.mw, (a.mp >> 9) + static_cast<std::uint32_t>(mod), a.matt);
      std::uint32_t pm = static_cast<std::uint32_t>(a.o1 & a.fm_mask);
      sum += op_out(pow, a.kw, (a.kp >> 9) + pm, a.katt) + (a.o1 & a.add_mask);
      a.mp += a.minc;
      a.kp += a.kinc;
    }
    mix[i] += sum;
  }
  for (int j = 0; j < L; ++j) lanes[j] = l[j];
}

constexpr void (*kRunLanes[4])(const std::int16_t*, Lane*, std::int32_t*, std::uint32_t) = {
    nullptr, run_lanes<1>, run_lanes<2>, run_lanes<3>};

// Samples from cnt up to and including the next one after which the operator's envelope may
// step.
inline std::uint32_t until_eg(const Op& o, std::uint32_t cnt) {
  if (!o.eg_on) return UINT32_MAX;
  return 1 + ((0u - cnt) & o.eg_mask);
}

}  // namespace

void FmSynth::State::render_melodic(int first, int last, std::int32_t* mix, std::uint32_t n) {
  int active[9];
  int count = 0;
  for (int c = first; c < last; ++c) {
    Op& m = op[modulator_of(c)];
    Op& k = op[modulator_of(c) + 3];
    // A modulator heard only through its own feedback keeps running: its history is the
    // next note's first modulation.
    bool quiet = silent(k) && (silent(m) || (!ch[c].additive && ch[c].fb == 0));
    if (quiet) {
      skip(m, n);
      skip(k, n);
    } else {
      active[count++] = c;
    }
  }
  const std::int16_t* pow = tables().pow;
  for (int g = 0; g < count; g += 3) {
    int lanes = std::min(3, count - g);
    Op* ops[6];
    Lane lane[3];
    for (int j = 0; j < lanes; ++j) {
      int c = active[g + j];
      ops[2 * j] = &op[modulator_of(c)];
      ops[2 * j + 1] = &op[modulator_of(c) + 3];
      const Channel& k = ch[c];
      Lane& a = lane[j];
      a.mw = wave_of(*ops[2 * j]);
      a.kw = wave_of(*ops[2 * j + 1]);
      a.mp = ops[2 * j]->phase;
      a.kp = ops[2 * j + 1]->phase;
      a.minc = ops[2 * j]->inc;
      a.kinc = ops[2 * j + 1]->inc;
      a.o1 = ops[2 * j]->out;
      a.o0 = ops[2 * j]->prev;
      a.fb_shift = 9 - k.fb;
      a.fb_mask = k.fb ? -1 : 0;
      a.fm_mask = k.additive ? 0 : -1;
      a.add_mask = k.additive ? -1 : 0;
    }
    for (std::uint32_t i = 0; i < n;) {
      std::uint32_t len = n - i;
      for (int j = 0; j < 2 * lanes; ++j) len = std::min(len, until_eg(*ops[j], counter + i));
      for (int j = 0; j < lanes; ++j) {
        lane[j].matt = ops[2 * j]->att8;
        lane[j].katt = ops[2 * j + 1]->att8;
      }
      kRunLanes[lanes](pow, lane, mix + i, len);
      i += len;
      std::uint32_t cnt = counter + i - 1;
      for (int j = 0; j < 2 * lanes; ++j) {
        Op& o = *ops[j];
        if (o.eg_on && (cnt & o.eg_mask) == 0) eg_step(o, cnt);
      }
    }
    for (int j = 0; j < lanes; ++j) {
      ops[2 * j]->phase = lane[j].mp;
      ops[2 * j + 1]->phase = lane[j].kp;
      ops[2 * j]->out = lane[j].o1;
      ops[2 * j]->prev = lane[j].o0;
    }
  }
}

void FmSynth::State::render_rhythm(std::int32_t* mix, std::uint32_t n) {
  Op& bm = op[kBassMod];
  Op& bc = op[kBassCar];
  Op& hh = op[kHiHat];
  Op& tom = op[kTom];
  Op& sd = op[kSnare];
  Op& cy = op[kCymbal];
  Op* all[6] = {&bm, &bc, &hh, &tom, &sd, &cy};
  const std::int16_t* pow = tables().pow;
  const Channel& bch = ch[6];
  const unsigned fb_shift = 9 - bch.fb;
  if (silent(bc) && silent(hh) && silent(tom) && silent(sd) && silent(cy)) {
    for (Op* o : all) skip(*o, n);
    for (std::uint32_t i = 0; i < n; ++i) step_noise();
    return;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t nb = step_noise();
    std::int32_t sum = 0;

    // Bass drum: an ordinary two-operator voice; additive connection plays the carrier alone.
    std::int32_t mod = bch.fb ? (bm.out + bm.prev) >> fb_shift : 0;
    bm.prev = bm.out;
    bm.out = op_out(pow, wave_of(bm), (bm.phase >> 9) + static_cast<std::uint32_t>(mod), bm.att8);
    if (!silent(bc)) {
      std::uint32_t pm = bch.additive ? 0 : static_cast<std::uint32_t>(bm.out);
      sum += op_out(pow, wave_of(bc), (bc.phase >> 9) + pm, bc.att8);
    }

    // Hi-hat, snare and cymbal take their phases from bits of the hi-hat and cymbal
    // operators' counters and the noise.
    std::uint32_t p = hh.phase >> 9, t = cy.phase >> 9;
    std::uint32_t x = (((p >> 2) ^ (p >> 7)) | ((p >> 3) ^ (t >> 5)) | ((t >> 3) ^ (t >> 5))) & 1;
    if (!silent(hh)) {
      std::uint32_t ph = (x << 9) | ((x ^ nb) ? 0xD0 : 0x34);
      sum += op_out(pow, wave_of(hh), ph, hh.att8);
    }
    if (!silent(sd)) {
      std::uint32_t b8 = (p >> 8) & 1;
      sum += op_out(pow, wave_of(sd), (b8 << 9) | ((b8 ^ nb) << 8), sd.att8);
    }
    if (!silent(cy)) sum += op_out(pow, wave_of(cy), (x << 9) | 0x80, cy.att8);
    if (!silent(tom)) sum += op_out(pow, wave_of(tom), tom.phase >> 9, tom.att8);

    mix[i] += sum * 2;  // the drums come out at twice a voice's level
    std::uint32_t cnt = counter + i;
    for (Op* o : all) {
      o->phase += o->inc;
      if (o->eg_on && (cnt & o->eg_mask) == 0) eg_step(*o, cnt);
    }
  }
}

FmSynth::FmSynth() : state_(std::make_unique<State>()) {
  tables();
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
  while (count > 0) {
    std::uint32_t room = kChunk - (s.counter & (kChunk - 1));
    std::uint32_t n = count < room ? static_cast<std::uint32_t>(count) : room;
    if (s.pending_keys) n = 1;  // the write's own sample still plays the old keys
    s.begin_chunk();
    std::memset(mix, 0, sizeof mix);
    s.render_melodic(0, s.rhythm ? 6 : 9, mix, n);
    if (s.rhythm) s.render_rhythm(mix, n);
    for (std::uint32_t i = 0; i < n; ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
    }
    s.counter += n;
    if ((s.counter & (kChunk - 1)) == 0) s.tremolo_pos = (s.tremolo_pos + 1) % kTremoloSteps;
    if (s.pending_keys) {
      s.update_keys(s.pending_keys);
      s.pending_keys = 0;
    }
    out += n;
    count -= n;
  }
}

}  // namespace pc
