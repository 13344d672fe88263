// Music files that no writer makes, found by fuzzing the player: whatever the song asks of the
// timer, the program between the ticks runs on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/common.h"
#include "lib/midi.h"
#include "platform/machine_time.h"
#include "tests/support/midi_fixture.h"

using namespace tessera;

namespace {

// Gives up a test whose program no longer runs, instead of hanging it.
struct RoutineRunsForever {};
unsigned calls = 0;
std::uint16_t bounded_time_out() {
  if (++calls > 200000) throw RoutineRunsForever{};
  return case_time_out();
}

struct HostileSong {
  const char* name;
  std::string bytes;
};

// A header of 319 tracks at 2 ticks a quarter note over a stub of a track: the song ends as soon
// as it starts, at a tick rate (divisor 37) far faster than its restart can silence the voices.
const HostileSong kSongs[] = {
    {"RestartSlowerThanATick",
     std::string("MThd\0\0\0\x06\0\x01\x01\x3f\0\x02\0\x02\0\x78MTr\x03\0\x02\0", 25)},
};

class HostileSongs : public MidiTest, public ::testing::WithParamInterface<HostileSong> {
 protected:
  void TearDown() override {
    MidiTest::TearDown();
    calls = 0;
  }
};

TEST_P(HostileSongs, TheProgramRunsOnWhileTheSongPlays) {
  write_file("song.mdi", GetParam().bytes);
  init_midi();
  time_out_routine = bounded_time_out;
  ASSERT_EQ(play_midi("song.mdi"), 0);
  const pc::MachineTime start = now();
  try {
    delay_program(100);
    delay_program(100);
  } catch (const RoutineRunsForever&) {
    FAIL() << "the time-out routine ran " << calls << " times and the program never again";
  }
  EXPECT_GE((now() - start).ms(), 200u);
  EXPECT_LT((now() - start).ms(), 1000u);
  EXPECT_GT(calls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, HostileSongs, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<HostileSong>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
