// Music files that no writer makes, found by fuzzing the player: whatever the song asks of the
// timer, the program between the ticks runs on.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "lib/common.h"
#include "lib/midi.h"
#include "platform/interrupts.h"
#include "platform/machine_time.h"
#include "tests/support/midi_fixture.h"

using namespace tessera;

namespace {

// Gives up a test whose program no longer runs, instead of hanging it: the 200 ms it waits hold a
// few thousand ticks and time-outs at most.
struct ProgramStuck {};
unsigned calls = 0;
unsigned ticks = 0;
pc::InterruptHandler music_timer = nullptr;
std::uint16_t bounded_time_out() {
  if (++calls > 200000) throw ProgramStuck{};
  return case_time_out();
}
void bounded_tick() {
  if (++ticks > 1000000) throw ProgramStuck{};
  music_timer();
}

struct HostileSong {
  const char* name;
  std::string bytes;
  friend void PrintTo(const HostileSong& song, std::ostream* os) { *os << song.name; }
};

// One track at 16128 ticks a quarter note whose chunk runs past the file: the song ends as soon as
// it starts, at a tick rate (divisor 37) far faster than its restart can silence the voices.
// Then a song whose tempo asks for a divisor of 1: a tick every clock, faster than the handler.
const HostileSong kSongs[] = {
    {"RestartSlowerThanATick", std::string("\x4d\x54\x68\x64\x00\x00\x00\x06\x00\x01\x00\x01\x3f"
                                           "\x00\x02\x00\x02\x00\x78\x4d\x54\x72\x03\x00\x02\x00",
                                           26)},
    {"TicksFasterThanTheHandler",
     std::string(
         "\x4d\x54\x68\x64\x00\x00\x00\x06\x00\x00\x02\x00\x4d\x78\x01\x54\x32\x6b\x00\x00\x00\x00"
         "\x00\x00\x00\x00\x00\x00\x00\x02\x01\x0c\x6b\x00\xfc\xf0\xff\xff\x00\x01\x00\x01\x00\x0f"
         "\xff\x51\x02\x00\x4d\x78\x01\x54\x32\x6b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02"
         "\x01\x0c\x6b\x00\x00\x00\x3f\x03\x07\xa1\x20\x4a\x90\x3c\x64\x30\x3e\x64\x30\x80\x3c\x00"
         "\x00\xe0\x00\x50\x18\x03\x0f\x07\x00\x02\x04\x00\x00\x01\x01\x00\x00\x01\x4a\x54\x00\x3f",
         110)},
};

class HostileSongs : public MidiTest, public ::testing::WithParamInterface<HostileSong> {
 protected:
  void TearDown() override {
    MidiTest::TearDown();
    calls = 0;
    ticks = 0;
  }
};

TEST_P(HostileSongs, TheProgramRunsOnWhileTheSongPlays) {
  write_file("song.mdi", GetParam().bytes);
  init_midi();
  time_out_routine = bounded_time_out;
  music_timer = pc::getvect(8);
  pc::setvect(8, bounded_tick);
  ASSERT_EQ(play_midi("song.mdi"), 0);
  const pc::MachineTime start = now();
  try {
    delay_program(100);
    delay_program(100);
  } catch (const ProgramStuck&) {
    FAIL() << ticks << " ticks and " << calls << " time-outs, and the program never ran again";
  }
  EXPECT_GE((now() - start).ms(), 200u);
  EXPECT_LT((now() - start).ms(), 1000u);
  EXPECT_GT(calls, 0u);
}

// The PIT is never set faster than about 10 kHz.
TEST_F(MidiTest, ARateFasterThanTheHandlerCanRunIsSlowedToTenKilohertz) {
  init_midi();
  for (std::uint16_t divisor : {1, 2, 118}) {
    set_clock_rate(divisor);
    EXPECT_EQ(pit0_divisors().back(), 119u) << divisor;
    EXPECT_EQ(clock_div_low, 119u) << divisor;
  }
  set_clock_rate(119);
  EXPECT_EQ(pit0_divisors().back(), 119u);
  set_clock_rate(0);
  EXPECT_EQ(pit0_divisors().back(), 65536u);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, HostileSongs, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<HostileSong>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
