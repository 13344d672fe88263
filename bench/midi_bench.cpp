// The player's cost: events of a dense four-track song played per second of one core, through
// the FM driver's register writes on the virtual machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/midi.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

constexpr int kNotesPerTrack = 2000;
constexpr int kTracks = 4;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// Every track: notes one tick apart, each note on followed by its note off, running status
// for most, a bend and a pressure change now and then.
std::vector<std::uint8_t> dense_song(std::size_t& events) {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  put32(file, 6);
  file.insert(file.end(), {0, 1, 0, kTracks, 0, 96});
  events = 0;
  for (int t = 0; t < kTracks; ++t) {
    std::vector<std::uint8_t> e;
    for (int n = 0; n < kNotesPerTrack; ++n) {
      const std::uint8_t key = std::uint8_t(36 + (n * 7 + t * 5) % 60);
      e.insert(e.end(), {1, std::uint8_t(0x90 | t), key, 100});
      e.insert(e.end(), {1, key, 0});
      events += 2;
      if (n % 16 == 0) {
        e.insert(e.end(), {0, std::uint8_t(0xE0 | t), 0, std::uint8_t(0x40 + n % 8)});
        e.insert(e.end(), {0, std::uint8_t(0xD0 | t), std::uint8_t(90 + n % 20)});
        events += 2;
      }
    }
    e.insert(e.end(), {0, 0xFF, 0x2F, 0});
    ++events;
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put32(file, std::uint32_t(e.size()));
    file.insert(file.end(), e.begin(), e.end());
  }
  return file;
}

void BM_midi_dense_song(benchmark::State& state) {
  pc::VirtualHost host;
  pc::Machine machine(host);
  tessera::sound_cold_init(0x388);
  std::size_t events = 0;
  std::vector<std::uint8_t> song = dense_song(events);
  for (auto _ : state) {
    tessera::setup_data(song.data(), std::uint32_t(song.size()));
    tessera::start_melody();
    while (!tessera::end_of_data) benchmark::DoNotOptimize(tessera::process_event());
  }
  tessera::midi_data = nullptr;
  state.SetItemsProcessed(std::int64_t(state.iterations() * events));
  state.counters["events"] = double(events);
}
BENCHMARK(BM_midi_dense_song)->Repetitions(bench::kRepetitions)->Unit(benchmark::kMillisecond);

// The baseline: the machine's own cost of one FM register write as the chip wants it, the
// register number, 6 status reads, the value, 35 status reads, over the registers a note uses.
constexpr int kWrites = 1000;
void BM_fm_register_write(benchmark::State& state) {
  pc::VirtualHost host;
  pc::Machine machine(host);
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) {
      pc::outportb(0x388, static_cast<std::uint8_t>(0xA0 + i % 9));
      pc::inportb_repeat(0x388, 6);
      pc::outportb(0x389, static_cast<std::uint8_t>(i));
      benchmark::DoNotOptimize(pc::inportb_repeat(0x388, 35));
    }
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_fm_register_write)->Repetitions(bench::kRepetitions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::size_t events = 0;
  dense_song(events);
  // Times are in milliseconds an iteration; an event against one register write.
  const double event = collector.seconds["BM_midi_dense_song"] / events;
  const double write = collector.seconds["BM_fm_register_write"] / kWrites;
  bench::absolute("midi.events_per_second", 1e3 / event);
  bench::figure("midi.event_vs_register_write", write / event, 0.1);
  benchmark::Shutdown();
  return 0;
}
