#pragma once
// A fresh FM chip with register helpers, and measurements on what it renders.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/fm_synth.h"

namespace fmtest {

inline constexpr double kRate = pc::kFmSampleRate;
// Register offsets of the two operators of each channel.
inline constexpr std::uint8_t kModOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                               0x0A, 0x10, 0x11, 0x12};
inline constexpr std::uint8_t kCarOffset[9] = {0x03, 0x04, 0x05, 0x0B, 0x0C,
                                               0x0D, 0x13, 0x14, 0x15};

struct OpSetting {
  std::uint8_t flags_mult = 0x21;  // 0x20: sustained envelope, multiplier 1
  std::uint8_t ksl_tl = 0x00;
  std::uint8_t ar_dr = 0xF0;
  std::uint8_t sl_rr = 0x00;
  std::uint8_t wave = 0;
};

// An operator with nothing to play: its attack never starts, so its envelope stays at the end.
// It still gives -1 in the lower half of waveform 0; on waveform 2, which has no lower half, it
// gives 0 (with waveform selection on). Level 63 would not do: it is 47.25 dB down, not silent.
inline constexpr OpSetting kSilent{0x21, 0x3F, 0x00, 0x00, 2};

struct Chip {
  pc::FmSynth fm;

  void w(unsigned reg, unsigned value) {
    fm.write(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
  }
  void op(std::uint8_t offset, const OpSetting& s) {
    w(0x20 + offset, s.flags_mult);
    w(0x40 + offset, s.ksl_tl);
    w(0x60 + offset, s.ar_dr);
    w(0x80 + offset, s.sl_rr);
    w(0xE0 + offset, s.wave);
  }
  // Feedback and connection (1 = additive).
  void connect(int ch, unsigned fb, unsigned additive) { w(0xC0 + ch, fb << 1 | additive); }
  void note(int ch, unsigned fnum, unsigned block, bool key) {
    w(0xA0 + ch, fnum & 0xFF);
    w(0xB0 + ch, (key ? 0x20 : 0) | block << 2 | (fnum >> 8 & 3));
  }
  // A pure sine on one channel: the carrier alone, the modulator silent on waveform 2 (this
  // turns waveform selection on).
  void sine(int ch, unsigned fnum, unsigned block, OpSetting car = {}) {
    w(0x01, 0x20);
    op(kModOffset[ch], kSilent);
    op(kCarOffset[ch], car);
    connect(ch, 0, 0);
    note(ch, fnum, block, true);
  }
  std::vector<std::int16_t> render(std::size_t n) {
    std::vector<std::int16_t> v(n);
    fm.generate(v.data(), n);
    return v;
  }
};

inline double seconds(std::size_t samples) {
  return samples / kRate;
}
inline std::size_t samples(double secs) {
  return static_cast<std::size_t>(secs * kRate + 0.5);
}

// Times (in samples, interpolated) where the signal crosses zero going up.
inline std::vector<double> rising_crossings(const std::vector<std::int16_t>& x,
                                            std::size_t from = 0) {
  std::vector<double> t;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      double a = x[i - 1], b = x[i];
      t.push_back(static_cast<double>(i - 1) + (-a) / (b - a));
    }
  }
  return t;
}

// Mean frequency from the first to the last rising zero crossing.
inline double frequency(const std::vector<std::int16_t>& x, std::size_t from = 0) {
  auto t = rising_crossings(x, from);
  if (t.size() < 2) return 0;
  return (t.size() - 1) * kRate / (t.back() - t.front());
}

inline double rms(const std::vector<std::int16_t>& x, std::size_t from = 0,
                  std::size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  if (to <= from) return 0;
  double s = 0;
  for (std::size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return std::sqrt(s / (to - from));
}

inline int peak(const std::vector<std::int16_t>& x, std::size_t from = 0,
                std::size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  int p = 0;
  for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(x[i])));
  return p;
}

// Magnitude of the component at freq Hz (a single-bin DFT), normalised to amplitude.
inline double magnitude(const std::vector<std::int16_t>& x, double freq, std::size_t from = 0,
                        std::size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double re = 0, im = 0;
  for (std::size_t i = from; i < to; ++i) {
    double ph = 2 * std::numbers::pi * freq * (i - from) / kRate;
    re += x[i] * std::cos(ph);
    im += x[i] * std::sin(ph);
  }
  return 2 * std::hypot(re, im) / (to - from);
}

inline double db(double ratio) {
  return 20 * std::log10(ratio);
}

// A key on written before sample 0 sounds from this sample, already one phase advance in.
inline constexpr std::size_t kKeyDelay = 1;

// The wave index (0 to 1023) at sample i of a note keyed on before sample 0 whose phase advances
// by inc a sample, in 1/2^19 of a wave.
inline std::uint32_t note_index(std::size_t i, std::uint32_t inc) {
  return static_cast<std::uint32_t>(((i - kKeyDelay + 1) * inc) >> 9) & 1023;
}

// Amplitude (1 = a full-level operator) of a sine keyed on before sample 0 whose phase advances
// by inc a sample (its frequency is inc * kRate / 2^19), sample by sample: the samples divided by
// the wave the operator plays, whose phase is known exactly. Near zero crossings, where that
// division says little, the value is negative.
inline std::vector<double> demodulate(const std::vector<std::int16_t>& x, std::uint32_t inc) {
  std::vector<double> a(x.size(), -1.0);
  for (std::size_t i = kKeyDelay; i < x.size(); ++i) {
    std::uint32_t index = note_index(i, inc);
    double s = std::sin((index + 0.5) * std::numbers::pi / 512);
    if (std::abs(s) >= 0.1) a[i] = std::abs(x[i]) / (4084.0 * std::abs(s));
  }
  return a;
}

// The first sample from `from` that begins `run` demodulated amplitudes in a row at or below
// `level` dB (or, with `rising`, at or above it); SIZE_MAX when there is none.
inline std::size_t first_at(const std::vector<double>& a, double level, bool rising = false,
                            std::size_t from = 0, int run = 4) {
  double limit = std::pow(10.0, level / 20);
  std::size_t start = SIZE_MAX;
  int n = 0;
  for (std::size_t i = from; i < a.size(); ++i) {
    if (a[i] < 0) continue;
    if (rising ? a[i] >= limit : a[i] <= limit) {
      if (n++ == 0) start = i;
      if (n == run) return start;
    } else {
      n = 0;
    }
  }
  return SIZE_MAX;
}

// Mean demodulated amplitude in dB over consecutive windows.
inline std::vector<double> windowed_db(const std::vector<double>& a, std::size_t window) {
  std::vector<double> out;
  for (std::size_t i = 0; i + window <= a.size(); i += window) {
    double s = 0;
    int n = 0;
    for (std::size_t j = i; j < i + window; ++j) {
      if (a[j] >= 0) s += a[j], ++n;
    }
    out.push_back(n ? db(s / n) : -200);
  }
  return out;
}

// Frequency between lo and hi Hz of the strongest component of a slowly varying series
// sampled at `rate`.
inline double series_frequency(const std::vector<double>& v, double rate, double lo, double hi) {
  double mean = 0;
  for (double d : v) mean += d;
  mean /= v.size();
  double best = lo, best_mag = -1;
  for (double f = lo; f <= hi; f += 0.005) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      double ph = 2 * std::numbers::pi * f * i / rate;
      re += (v[i] - mean) * std::cos(ph);
      im += (v[i] - mean) * std::sin(ph);
    }
    double mag = std::hypot(re, im);
    if (mag > best_mag) best_mag = mag, best = f;
  }
  return best;
}

}  // namespace fmtest
