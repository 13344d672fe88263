// Game time per host time of the virtual host on a stand-in for a play-through: scenes copied to
// the screen, palette bursts in the retrace, 200 ms steps, music on a fast timer with FM writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/bios.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/vga.h"

namespace {

constexpr std::uint64_t kGameMs = 60000;
constexpr std::uint16_t kMusicDivisor = pc::kPitHz / 192;  // 120 beats a minute, 96 ticks a beat

// The handler found on vector 8, which music_tick calls and play puts back at the end.
pc::InterruptHandler g_bios_timer = nullptr;
unsigned g_music_ticks = 0;
// Timer counts elapsed since the BIOS handler was last due; below 65536 between ticks.
std::uint32_t g_chain = 0;

// The status reads are the waits the chip needs, a short one after the register number and a
// longer one after the value.
void fm_write(std::uint8_t reg, std::uint8_t value) {
  pc::outportb(0x388, reg);
  for (int i = 0; i < 6; ++i) pc::inportb(0x388);
  pc::outportb(0x389, value);
  for (int i = 0; i < 35; ++i) pc::inportb(0x388);
}

void music_tick() {
  ++g_music_ticks;
  if (g_music_ticks % 12 == 0) {  // a note change every sixteenth
    const std::uint8_t channel = std::uint8_t(g_music_ticks / 12 % 9);
    fm_write(std::uint8_t(0xA0 + channel), std::uint8_t(g_music_ticks));
    fm_write(std::uint8_t(0xB0 + channel), std::uint8_t(0x20 | (g_music_ticks & 0x1F)));
  }
  g_chain += kMusicDivisor;
  // The BIOS handler expects one call per 65536 counts. With a divisor near 6214 that is every
  // tenth or eleventh tick, and keeping the remainder stops the clock drifting.
  if (g_chain >= 65536) {
    g_chain -= 65536;
    g_bios_timer();
  } else {
    // Ends the interrupt at the controller; on chained ticks this is left to the BIOS handler.
    pc::outportb(0x20, 0x20);
  }
}

void play(bool audio) {
  pc::VirtualHost host(pc::VirtualHost::Options{.audio = audio});
  std::uint64_t samples = 0;
  // Samples are only counted, so the audio run measures their making and not the writing of a
  // file.
  host.audio_sink = [&samples](const std::int16_t*, std::size_t n) { samples += n; };
  pc::Machine machine(host);
  pc::bios_set_video_mode(0x13);
  fm_write(0x20, 0x01);
  fm_write(0x40, 0x10);
  fm_write(0x60, 0xF0);
  fm_write(0x80, 0x77);
  // Saved before setvect, or music_tick would chain to itself.
  g_bios_timer = pc::getvect(8);
  pc::setvect(8, music_tick);
  // Selects timer channel 0 with the low byte first, which fixes the order of the next two writes.
  pc::outportb(0x43, 0x36);
  pc::outportb(0x40, std::uint8_t(kMusicDivisor));
  pc::outportb(0x40, std::uint8_t(kMusicDivisor >> 8));
  std::vector<std::uint8_t> scene(64000);
  for (std::size_t i = 0; i < scene.size(); ++i) scene[i] = std::uint8_t(i * 7 + i / 320);
  // The end is set by machine time, so a slower host does the same work.
  for (unsigned step = 0; machine.now().ms() < kGameMs; ++step) {
    std::memcpy(pc::video_memory(), scene.data(), scene.size());
    if (step % 10 == 0) {
      while ((pc::inportb(0x3DA) & 0x08) == 0) {
      }
      // Sets the start index once; the palette moves on by itself after every three writes, so 768
      // fill 256 colours.
      pc::outportb(0x3C8, 0);
      for (int i = 0; i < 768; ++i) pc::outportb(0x3C9, std::uint8_t(i + step));
    }
    pc::bios_wait(200000);
  }
  pc::setvect(8, g_bios_timer);
  benchmark::DoNotOptimize(samples);
}

void BM_play_silent(benchmark::State& state) {
  for (auto _ : state) play(false);
}
BENCHMARK(BM_play_silent)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRepetitions);

void BM_play_with_audio(benchmark::State& state) {
  for (auto _ : state) play(true);
}
BENCHMARK(BM_play_with_audio)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const double game_ms = double(kGameMs);  // the runs report milliseconds
  // A silent play must finish 60000 game milliseconds in 60 ms to reach 1000; with audio, 600 ms
  // is enough for 100.
  bench::figure("runner.game_ms_per_host_ms", game_ms / collector.seconds["BM_play_silent"], 1000);
  bench::figure("runner.game_ms_per_host_ms_wav", game_ms / collector.seconds["BM_play_with_audio"],
                100);
  benchmark::Shutdown();
  return 0;
}
