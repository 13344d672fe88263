// The FM chip's cost: samples rendered per second of one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/figures.h"
#include "platform/fm_synth.h"

namespace {

constexpr std::size_t kBlock = 4096;
constexpr std::uint8_t kMod[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

void op(pc::FmSynth& fm, std::uint8_t offset, std::uint8_t avek, std::uint8_t ksl_tl,
        std::uint8_t ar_dr, std::uint8_t sl_rr) {
  fm.write(0x20 + offset, avek);
  fm.write(0x40 + offset, ksl_tl);
  fm.write(0x60 + offset, ar_dr);
  fm.write(0x80 + offset, sl_rr);
}

// A chord over all nine channels; `sustained` holds the envelopes, otherwise they decay as the
// driver's default piano does.
void chord(pc::FmSynth& fm, int channels, bool sustained) {
  fm.write(0x01, 0x20);
  for (int ch = 0; ch < channels; ++ch) {
    if (sustained) {
      op(fm, kMod[ch], 0x21, 24, 0xF4, 0x23);
      op(fm, kMod[ch] + 3, 0x21, 0, 0xF2, 0x13);
    } else {
      op(fm, kMod[ch], 0x01, 0x4F, 0xF1, 0x53);
      op(fm, kMod[ch] + 3, 0x11, 0x00, 0xF2, 0x74);
    }
    fm.write(0xC0 + ch, 0x06);
    unsigned fnum = 400 + 60 * ch;
    fm.write(0xA0 + ch, fnum & 0xFF);
    fm.write(0xB0 + ch, 0x20 | (3 + ch % 3) << 2 | fnum >> 8);
  }
}

// Notes that decay are struck again every block, as music does.
void run(benchmark::State& state, pc::FmSynth& fm, bool restrike = false) {
  std::vector<std::int16_t> out(pc::kFmSampleRate);
  fm.generate(out.data(), out.size());  // past the attacks
  for (auto _ : state) {
    if (restrike) {
      for (int ch = 0; ch < 9; ++ch) {
        std::uint8_t b = 0x20 | (3 + ch % 3) << 2 | ((400 + 60 * ch) >> 8);
        fm.write(0xB0 + ch, b & 0x1F);
        fm.write(0xB0 + ch, b);
      }
    }
    fm.generate(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_fm_nine_sustained(benchmark::State& state) {
  pc::FmSynth fm;
  chord(fm, 9, true);
  run(state, fm);
}
BENCHMARK(BM_fm_nine_sustained)->Repetitions(bench::kRepetitions);

void BM_fm_nine_decaying(benchmark::State& state) {
  pc::FmSynth fm;
  chord(fm, 9, false);
  run(state, fm, true);
}
BENCHMARK(BM_fm_nine_decaying)->Repetitions(bench::kRepetitions);

void BM_fm_six_and_drums(benchmark::State& state) {
  pc::FmSynth fm;
  chord(fm, 6, true);
  for (std::uint8_t o : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}) op(fm, o, 0x21, 0, 0xF0, 0x00);
  fm.write(0xBD, 0x3F);
  run(state, fm);
}
BENCHMARK(BM_fm_six_and_drums)->Repetitions(bench::kRepetitions);

// The baseline: nine plain table oscillators summed into 16-bit samples, the least that nine
// voices cost a sample.
void BM_fm_table_oscillators(benchmark::State& state) {
  std::int16_t table[1024];
  for (int i = 0; i < 1024; ++i) table[i] = static_cast<std::int16_t>((i * 37) % 8191 - 4095);
  std::uint32_t phase[9] = {}, inc[9];
  for (int ch = 0; ch < 9; ++ch) inc[ch] = (400u + 60u * ch) << 14;
  std::vector<std::int16_t> out(kBlock);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBlock; ++i) {
      std::int32_t sum = 0;
      for (int ch = 0; ch < 9; ++ch) {
        phase[ch] += inc[ch];
        sum += table[phase[ch] >> 22];
      }
      out[i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_fm_table_oscillators)->Repetitions(bench::kRepetitions);

void BM_fm_silent(benchmark::State& state) {
  pc::FmSynth fm;
  run(state, fm);
}
BENCHMARK(BM_fm_silent)->Repetitions(bench::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Times are in nanoseconds an iteration; nine voices against nine table oscillators.
  const double nine = collector.seconds["BM_fm_nine_sustained"];
  bench::absolute("fm.samples_per_second", kBlock * 1e9 / nine);
  bench::figure("fm.samples_vs_oscillators", collector.seconds["BM_fm_table_oscillators"] / nine,
                0.07);
  benchmark::Shutdown();
  return 0;
}
