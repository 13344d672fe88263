// FLI playback of full-screen run-length frames, file reads included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/fli.h"
#include "lib/page.h"
#include "platform/machine.h"
#include "tests/support/fli_file.h"

namespace {

// Used both to build the file and to divide the time of a pass, so the figure stays per frame if
// it changes.
constexpr int kFrames = 100;
// Must be set by main before the benchmarks run, since they take no argument that could carry it.
std::string anim_path;

// Each iteration plays the whole file once, so its time covers kFrames frames.
void BM_fli_brun_pass(benchmark::State& state) {
  for (auto _ : state) {
    if (tessera::fli_play(anim_path.c_str(), 0) != tessera::kFliDone) state.SkipWithError("play");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_fli_brun_pass)->Repetitions(bench::kRepetitions);
BENCHMARK(bench::memcpy_page)->Repetitions(bench::kRepetitions);

// A painted scene: runs of 4 to 40 pixels, with a literal stretch now and then.
fli_file::Bytes scene() {
  fli_file::Bytes p(tessera::kPageBytes);
  std::uint32_t seed = 2024;
  // The fixed seed gives the same picture on every run; the upper 16 bits are taken because the
  // low bits of such a generator repeat after short periods.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (std::size_t i = 0; i < p.size();) {
    const std::size_t run = 4 + next() % 37;
    const auto colour = static_cast<std::uint8_t>(next());
    // The bound on i cuts the last run off at the end of the page.
    for (std::size_t k = 0; k < run && i < p.size(); ++k) p[i++] = colour;
    if (next() % 4 == 0) {
      for (std::size_t k = 0; k < 6 && i < p.size(); ++k)
        p[i++] = static_cast<std::uint8_t>(next());
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char dir_template[] = "/tmp/fli_bench_XXXXXX";
  // mkdtemp writes the final name over the X's, hence a writable array and not a literal.
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) return 1;
  anim_path = std::string(dir) + "/scene.fli";
  const fli_file::Bytes picture = scene();
  const fli_file::Bytes frame =
      fli_file::frame({{fli_file::brun, fli_file::brun_chunk(picture.data())}});
  const fli_file::Bytes bytes = fli_file::file(std::vector<fli_file::Bytes>(kFrames, frame));
  std::FILE* f = std::fopen(anim_path.c_str(), "wb");
  if (f == nullptr) return 1;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  pc::VirtualHost host;
  pc::Machine machine(host);
  tessera::init_page(1);
  tessera::_page_number = 1;
  bench::Collector collector;
  // The keys read below must equal the registered names, as the map yields 0 for one it lacks.
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Times are in nanoseconds; a frame against memcpy of its 64000 bytes.
  const double frame_ns = collector.seconds["BM_fli_brun_pass"] / kFrames;
  bench::absolute("fli.brun_frames_per_second", 1e9 / frame_ns);
  // The target of 0.2 lets a frame take up to five times the memcpy: 2000 ns against 10000 ns
  // gives exactly 0.2.
  bench::figure("fli.brun_frame", collector.seconds["bench::memcpy_page"] / frame_ns, 0.2);
  tessera::_page_number = 0;
  tessera::close_page();
  std::remove(anim_path.c_str());
  // A directory can be removed only when empty, so the file goes first.
  std::remove(dir);
  benchmark::Shutdown();
  return 0;
}
