// Decoding and coding a painted scene, against memcpy of a page measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/graph.h"
#include "lib/page.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace {

using tessera::kPagePixels;
using Bytes = std::vector<std::uint8_t>;

using bench::kRepetitions;

// Sky bands, hills, a road, a castle wall of bricks and a dithered field, as the scenes are
// painted: long runs with stretches of detail.
Bytes painted_scene() {
  Bytes page(kPagePixels);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      std::uint8_t c = static_cast<std::uint8_t>(144 + y / 12);  // sky
      const int hill = 110 + ((x - 160) * (x - 160)) / 400;
      if (y > hill) c = static_cast<std::uint8_t>(96 + (y - hill) / 8);      // grass
      if (y >= 150) c = static_cast<std::uint8_t>((x + y) % 2 ? 100 : 102);  // dithered field
      if (y >= 170) c = 22;                                                  // road
      if (x >= 220 && x < 300 && y >= 40 && y < 150) {
        const bool mortar = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
        c = mortar ? 18 : 26;  // wall
      }
      page[y * 320 + x] = c;
    }
  }
  return page;
}

const Bytes& scene() {
  static const Bytes page = painted_scene();
  return page;
}

const Bytes& coded_scene() {
  static const Bytes coded = [] {
    Bytes out(tessera::kCodedBufferBytes);
    out.resize(tessera::incode_stream(scene().data(), out.data()));
    return out;
  }();
  return coded;
}

void BM_memcpy_page(benchmark::State& state) {
  Bytes dst(kPagePixels);
  for (auto _ : state) {
    std::memcpy(dst.data(), scene().data(), kPagePixels);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_memcpy_page)->Repetitions(kRepetitions);

// Into the screen of a machine, as the loader does.
void BM_decode_picture(benchmark::State& state) {
  pc::VirtualHost host;
  pc::Machine machine(host);
  const Bytes& coded = coded_scene();
  for (auto _ : state) {
    tessera::decode_picture(coded.data(), 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_decode_picture)->Repetitions(kRepetitions);

// The screen's scene coded into a buffer of its own each time, as a caller gets it.
void BM_incode_picture(benchmark::State& state) {
  pc::VirtualHost host;
  pc::Machine machine(host);
  std::memcpy(tessera::page_pointer(0), scene().data(), kPagePixels);
  for (auto _ : state) {
    std::uint8_t* buffer = nullptr;
    benchmark::DoNotOptimize(tessera::incode_picture(&buffer, 0));
    pc::far_free(buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_incode_picture)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const double base = collector.seconds["BM_memcpy_page"];
  std::printf("painted scene: %zu coded bytes\n", coded_scene().size());
  bench::figure("graph.decode_picture", base / collector.seconds["BM_decode_picture"], 0.3);
  bench::figure("graph.incode_picture", base / collector.seconds["BM_incode_picture"], 0.15);
  benchmark::Shutdown();
  return 0;
}
