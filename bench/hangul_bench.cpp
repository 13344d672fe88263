// Typing a line of syllables with finals, each drawn from three component glyphs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/hangul.h"
#include "lib/johab.h"
#include "lib/page.h"
#include "platform/machine.h"

namespace {

constexpr double kSyllablesPerLine = 16;
const char* const kLine = JOHAB("각난닫랄맘밥삿앙잦찿캌탙팦핳곡놈");

// Glyphs of about a third ink, as the component glyphs of a real font.
void fill_fonts() {
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  auto fill = [&](std::uint8_t* table, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) table[i] = next() & next();
  };
  fill(tessera::_hangul1, tessera::kHangul1Bytes);
  fill(tessera::_hangul2, tessera::kHangul2Bytes);
  fill(tessera::_hangul3, tessera::kHangul3Bytes);
  fill(tessera::_english, tessera::kEnglishBytes);
}

void BM_make_str_line(benchmark::State& state) {
  pc::VirtualHost host;
  pc::Machine machine(host);
  tessera::_page_number = 0;
  fill_fonts();
  for (auto _ : state) {
    tessera::make_str(40, 90, kLine, 15, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_make_str_line)->Repetitions(bench::kRepetitions);

// The baseline: the same 16 x 16 cells of the line copied into a page with memcpy, row by row.
void BM_memcpy_line_cells(benchmark::State& state) {
  constexpr std::size_t kWidth = static_cast<std::size_t>(kSyllablesPerLine) * 16;
  std::vector<std::uint8_t> cells(kWidth * 16, 15), page(tessera::kPageBytes);
  for (auto _ : state) {
    for (std::size_t row = 0; row < 16; ++row) {
      std::memcpy(page.data() + (90 + row) * 320 + 40, cells.data() + row * kWidth, kWidth);
    }
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_memcpy_line_cells)->Repetitions(bench::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Real time per line is in nanoseconds.
  const double line_ns = collector.seconds["BM_make_str_line"];
  bench::absolute("hangul.make_str_syllables_per_second", kSyllablesPerLine * 1e9 / line_ns);
  bench::figure("hangul.make_str", collector.seconds["BM_memcpy_line_cells"] / line_ns, 0.02);
  benchmark::Shutdown();
  return 0;
}
