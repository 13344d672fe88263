// Clipped transparent sprite drawing, against memcpy of a page measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/image.h"
#include "lib/page.h"
#include "platform/machine.h"

namespace {

using tessera::kPageBytes;
constexpr int kSide = 64;

// A round sprite on a transparent ground, as the monsters are drawn.
std::vector<std::uint8_t> sprite() {
  std::vector<std::uint8_t> b(4 + kSide * kSide);
  b[0] = kSide;
  b[2] = kSide;
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const int dx = c - kSide / 2, dy = r - kSide / 2;
      b[4 + r * kSide + c] =
          dx * dx + dy * dy < (kSide / 2) * (kSide / 2) ? static_cast<std::uint8_t>(r + c) : 255;
    }
  }
  return b;
}

BENCHMARK(bench::memcpy_page)->Repetitions(bench::kRepetitions);

void BM_char_put_clip(benchmark::State& state) {
  const std::vector<std::uint8_t> b = sprite();
  for (auto _ : state) {
    tessera::char_put_clip(100, 60, b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_char_put_clip)->Repetitions(bench::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pc::VirtualHost host;
  pc::Machine machine(host);
  tessera::init_page(1);
  tessera::_page_number = 1;
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Bytes per second of the sprite's pixels against bytes per second of memcpy.
  const double base = collector.seconds["bench::memcpy_page"] / kPageBytes;
  const double sprite_pixels = kSide * kSide;
  bench::figure("image.char_put_clip",
                base / (collector.seconds["BM_char_put_clip"] / sprite_pixels), 0.3);
  tessera::_page_number = 0;
  tessera::close_page();
  benchmark::Shutdown();
  return 0;
}
