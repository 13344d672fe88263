// Whole-page and transparent page copies, against memcpy of a page measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/common.h"
#include "lib/page.h"
#include "platform/machine.h"

namespace {

using tessera::kPageBytes;

// The registered name keeps its namespace, so main must look it up as "bench::memcpy_page".
BENCHMARK(bench::memcpy_page)->Repetitions(bench::kRepetitions);

void BM_copy_page(benchmark::State& state) {
  for (auto _ : state) {
    tessera::copy_page(1, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_copy_page)->Repetitions(bench::kRepetitions);

// The corners are inclusive, so 0,0 to 319,199 covers all 64000 pixels. The overlay in page 3
// doesn't change, so every iteration meets the same transparent pixels.
void BM_copy_page_char(benchmark::State& state) {
  for (auto _ : state) {
    tessera::copy_page_char(3, 2, 0, 0, 319, 199);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_copy_page_char)->Repetitions(bench::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Both benchmarks work on pages set up here, so the machine has to outlive the run.
  pc::VirtualHost host;
  pc::Machine machine(host);
  tessera::init_page(3);
  std::uint8_t* scene = tessera::page_pointer(1);
  std::uint8_t* overlay = tessera::page_pointer(3);
  // An overlay of which half the pixels, scattered, are transparent.
  std::uint32_t seed = 12345;
  for (unsigned i = 0; i < kPageBytes; ++i) {
    seed = seed * 1103515245u + 12345u;
    scene[i] = static_cast<std::uint8_t>(i % 251);
    // Bit 16 of the seed decides transparency and the top byte gives the colour: separate bits,
    // though a colour can itself come out as 255.
    overlay[i] = (seed >> 16) & 1 ? 255 : static_cast<std::uint8_t>(seed >> 24);
  }
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const double base = collector.seconds["bench::memcpy_page"];
  // Baseline time over copy time: at 0.9 a copy may take about 1.11 times the memcpy, at 0.4 below
  // 2.5 times.
  bench::figure("page.copy_page", base / collector.seconds["BM_copy_page"], 0.9);
  bench::figure("page.copy_page_char", base / collector.seconds["BM_copy_page_char"], 0.4);
  tessera::close_page();
  benchmark::Shutdown();
  return 0;
}
