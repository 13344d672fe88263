// Machine time following a real-time host's clock (the window host and the browser host).
#include <gtest/gtest.h>

#include "hosts/shared/realtime_clock.h"

namespace {

using namespace std::chrono_literals;
using pc::MachineTime;
using pc::RealtimeClock;

TEST(RealtimeClock, TiesTheMachineToTheClockWhereBothStand) {
  RealtimeClock clock;
  EXPECT_FALSE(clock.started());
  clock.follow(MachineTime::from_ms(500), 10s);  // a machine made half a second before
  EXPECT_TRUE(clock.started());
  EXPECT_EQ(clock.machine_time_at(10s), MachineTime::from_ms(500));
  EXPECT_EQ(clock.machine_time_at(11s), MachineTime::from_ms(1500));
  EXPECT_EQ(clock.reading_at(MachineTime::from_ms(1500)), 11s);
  // Before machine time 0 the machine is at 0; a PIT clock is under a microsecond.
  EXPECT_EQ(clock.machine_time_at(9s), MachineTime{});
  EXPECT_EQ(clock.machine_time_at(10s + 839ns), MachineTime::from_ms(500) + MachineTime{1});
}

TEST(RealtimeClock, AMachineFarBehindFollowsFromWhereItIsAndOneAheadKeepsItsPlace) {
  struct Case {
    const char* what;
    std::chrono::nanoseconds clock_later;  // when the machine, 1 s in, asks again
    bool tied_again;
  };
  const Case cases[] = {
      {"on time", 1s, false},
      {"within the lag", 1s + RealtimeClock::kMaxLag, false},
      {"past the lag (a stopped process, a hidden page)", 1s + RealtimeClock::kMaxLag + 1ms, true},
      {"the machine ahead of the clock", 500ms, false},
  };
  for (const Case& c : cases) {
    RealtimeClock clock;
    clock.follow(MachineTime{}, 0s);
    clock.follow(MachineTime::from_ms(1000), c.clock_later);
    const MachineTime expected = c.tied_again
                                     ? MachineTime::from_ms(1000)
                                     : MachineTime::from_us(std::uint64_t(c.clock_later / 1us));
    EXPECT_EQ(clock.machine_time_at(c.clock_later), expected) << c.what;
  }
}

}  // namespace
