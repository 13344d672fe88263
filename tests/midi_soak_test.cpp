// The intro music looped for ten hours of game time: every pass starts on time (the same machine
// time and the same number of ticks apart, no drift against the BIOS tick count) and memory stays
// flat, the far heap's and the process's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/midi.h"
#include "platform/bios.h"
#include "platform/machine_time.h"
#include "tests/support/midi_fixture.h"

namespace fs = std::filesystem;
using namespace tessera;

namespace {

constexpr std::uint64_t kSoakSeconds = 10 * 3600;
constexpr std::uint64_t kJitterClocks = 24;

// A song of two tracks for when the build has no intro music: a timbre, a tempo change half-way
// and notes that overlap the tracks' ends, at 96 ticks a quarter note.
const std::uint8_t kFixtureSong[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
    // Track 0: timbre for voice 0, tempo 600000, notes, tempo 400000, notes, end.
    'M', 'T', 'r', 'k', 0, 0, 0, 73,                                                        //
    0x00, 0xFF, 0x7F, 34, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x00,                               //
    1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1, 0, 1, 3, 15, 7, 0, 2, 4, 0, 0, 1, 1, 0, 0, 0,  //
    0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,                                               //
    0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0x90, 64, 90,                             //
    0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x30, 0x80, 64, 0,                            //
    0x81, 0x00, 0xFF, 0x2F, 0x00,                                                           //
    // Track 1: a bass line that ends later than track 0.
    'M', 'T', 'r', 'k', 0, 0, 0, 22,                                  //
    0x00, 0x91, 36, 80, 0x81, 0x40, 0x81, 36, 0, 0x10, 0x91, 43, 70,  //
    0x82, 0x00, 0x81, 43, 0, 0x00, 0xFF, 0x2F, 0x00,                  //
};

// Restarts seen by the time-out routine: a pass begins where the routine finds the song ended.
struct Pass {
  pc::MachineTime start;
  std::uint64_t ticks;  // time-out ticks since the first call
  std::uint32_t bios_ticks;
  std::size_t heap;
};
std::vector<Pass> passes;
std::uint64_t ticks = 0;
pc::Machine* soaked = nullptr;

std::uint16_t watched_time_out() {
  if (_playing_flag == 0) {
    passes.push_back({soaked->now(), ticks, pc::bda_read32(0x6C), soaked->heap_used()});
  }
  const std::uint16_t next = case_time_out();
  ticks += next;
  return next;
}

// Resident memory of this process in kilobytes.
std::uint64_t resident_kb() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

class MusicSoak : public MidiTest {
 protected:
  void SetUp() override {
    // Ten hours of FM writes are not kept.
    host().trace_sink = [](const pc::TraceEvent&) {};
    passes.clear();
    passes.reserve(1 << 16);  // the test's own record takes no new memory while it runs
    ticks = 0;
    soaked = &machine();
  }
  void TearDown() override {
    MidiTest::TearDown();
    soaked = nullptr;
  }
};

TEST_F(MusicSoak, TheIntroMusicRestartsOnTimeForTenHoursWithFlatMemory) {
  const fs::path built = fs::path(RC_BINARY_DIR) / "data" / "ma.mdi";
  std::string song;
  if (fs::exists(built)) {
    std::ifstream in(built, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    song = s.str();
  } else {
    song.assign(reinterpret_cast<const char*>(kFixtureSong), sizeof kFixtureSong);
  }
  write_file("ma.mdi", song);
  init_midi();
  ASSERT_EQ(clock_in, 1);
  time_out_routine = watched_time_out;
  ASSERT_EQ(play_midi("ma.mdi"), 0);

  std::vector<std::uint64_t> resident;
  resident.reserve(16);
  for (std::uint64_t s = 1; s <= kSoakSeconds; ++s) {
    machine().advance_to(pc::MachineTime::from_ms(s * 1000));
    if (s % 3600 == 0) resident.push_back(resident_kb());
  }

  ASSERT_GE(passes.size(), 3u) << "the song does not end within ten hours";
  const Pass& first = passes.front();
  const Pass& last = passes.back();
  const std::uint64_t n = passes.size() - 1;
  const std::uint64_t span = last.start.clocks - first.start.clocks;
  const std::uint64_t period_ticks = passes[1].ticks - first.ticks;
  // The song ran to the end: the pass after the last one would begin after ten hours.
  EXPECT_GT(last.start.clocks + span / n + 1, kSoakSeconds * pc::kPitHz) << passes.size();
  for (std::size_t i = 1; i < passes.size(); ++i) {
    SCOPED_TRACE("pass " + std::to_string(i));
    const Pass& p = passes[i];
    // Every pass as many ticks as the first, and every start on the line through the first and
    // the last: a pass lasts the same machine time, give or take the few microseconds of the
    // standard tick's handler that some ticks chain to before the routine runs.
    ASSERT_EQ(p.ticks, first.ticks + i * period_ticks);
    const std::uint64_t on_time = first.start.clocks + span * i / n;
    ASSERT_LE(std::max(p.start.clocks, on_time) - std::min(p.start.clocks, on_time), kJitterClocks);
    // The standard tick keeps pace with the song: as many per pass, to the tick.
    const std::uint64_t bios_on_time =
        first.bios_ticks + (last.bios_ticks - first.bios_ticks) * i / n;
    ASSERT_LE(std::max<std::uint64_t>(p.bios_ticks, bios_on_time) -
                  std::min<std::uint64_t>(p.bios_ticks, bios_on_time),
              1u);
    ASSERT_EQ(p.heap, first.heap);
  }
  // The process's memory after the first hour and after the tenth.
  ASSERT_EQ(resident.size(), 10u);
  EXPECT_LE(resident.back(), resident.front() + 1024) << resident.front() << " kB at first";
  RecordProperty("passes", static_cast<int>(passes.size()));
  RecordProperty("period_clocks", std::to_string(span / n));
  RecordProperty("heap_bytes", static_cast<int>(first.heap));
  RecordProperty("resident_kb_hour_1", static_cast<int>(resident.front()));
  RecordProperty("resident_kb_hour_10", static_cast<int>(resident.back()));
}

}  // namespace
