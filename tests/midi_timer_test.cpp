// The timer service on the virtual machine: its PIT divisors, the chaining to the BIOS clock at
// the standard average rate, and the countdown with its overrun loop and re-entry guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lib/midi.h"
#include "platform/bios.h"
#include "platform/interrupts.h"
#include "platform/machine_time.h"
#include "platform/speaker.h"
#include "tests/support/midi_fixture.h"

using namespace tessera;

namespace {

constexpr std::uint16_t kBiosTicks = 0x6C;
constexpr std::uint16_t kTenMs = 11932;  // 1193182 / 11932 = 100.0 ticks a second

// What the routine under test does on each call, and what it saw.
struct Call {
  pc::MachineTime entry;
  pc::MachineTime exit;
  std::uint16_t delay_at_entry;
  bool interrupts_on;
  std::uint32_t bios;
};
struct Script {
  std::vector<unsigned> busy_ms;   // per call: how long it runs
  std::vector<std::uint16_t> ret;  // per call: what it returns (the last one repeats)
  std::vector<Call> calls;
  int depth = 0;
  int max_depth = 0;
};
Script* g_script = nullptr;

std::uint16_t scripted_routine() {
  Script& s = *g_script;
  const std::size_t i = s.calls.size();
  s.calls.push_back({pc::Machine::current()->now(),
                     {},
                     sound_delay,
                     pc::interrupts_enabled(),
                     pc::bda_read32(kBiosTicks)});
  ++s.depth;
  if (s.depth > s.max_depth) s.max_depth = s.depth;
  if (i < s.busy_ms.size() && s.busy_ms[i] != 0) pc::delay(s.busy_ms[i]);
  --s.depth;
  s.calls[i].exit = pc::Machine::current()->now();
  return s.ret[i < s.ret.size() ? i : s.ret.size() - 1];
}

class TimerTest : public MidiTest {
 protected:
  void SetUp() override {
    g_script = &script;
    time_out_routine = scripted_routine;
    bios_vector = pc::getvect(8);
  }
  void TearDown() override {
    pc::disable();
    if (pc::getvect(8) == new_clock_int) clock_uninstall();
    pc::enable();
    g_script = nullptr;
    MidiTest::TearDown();
  }
  static std::uint64_t ticks_of(pc::MachineTime t, std::uint32_t divisor) {
    return (t.clocks + divisor / 2) / divisor;
  }
  std::uint32_t bios_ticks() const { return pc::bda_read32(kBiosTicks); }
  // The service installed at that divisor, the routine due on the next tick.
  void start_ticking(std::uint16_t divisor) {
    clock_install();
    set_clock_rate(divisor);
    start_time_out(1);
  }

  Script script;
  pc::InterruptHandler bios_vector = nullptr;
};

TEST_F(TimerTest, InstallTakesVectorEightAtTheStandardRateAndUninstallGivesItBack) {
  sound_delay = 0;
  clock_install();
  EXPECT_EQ(pc::getvect(8), new_clock_int);
  EXPECT_EQ(old_int_08, bios_vector);
  EXPECT_EQ(clock_div_high, 1);
  EXPECT_EQ(clock_div_low, 0);
  set_clock_rate(6218);
  EXPECT_EQ(clock_div_high, 0);
  EXPECT_EQ(clock_div_low, 6218);
  EXPECT_TRUE(pc::interrupts_enabled());  // restored as it was
  clock_uninstall();
  EXPECT_EQ(pc::getvect(8), bios_vector);
  EXPECT_EQ(pit0_divisors(), (std::vector<std::uint32_t>{65536, 6218, 65536}));

  // The BIOS clock runs on at the standard rate.
  const auto before = bios_ticks();
  advance_ms(1000);
  EXPECT_NEAR(static_cast<double>(bios_ticks() - before), 18.2, 1.0);
}

TEST_F(TimerTest, RightAfterInstallTheCountdownWrapsAndCallsNothing) {
  script.ret = {1};
  clock_install();
  advance_ms(200);  // a few standard ticks
  EXPECT_TRUE(script.calls.empty());
  EXPECT_GT(sound_delay, 65530);
}

TEST_F(TimerTest, DivisorZeroChainsEveryTick) {
  script.ret = {1};
  start_ticking(0);
  const auto before = bios_ticks();
  advance_ms(10000);
  // Called on every tick, and the BIOS clock saw every one of them.
  ASSERT_GT(script.calls.size(), 180u);
  EXPECT_EQ(bios_ticks() - before, script.calls.size());
  for (std::size_t i = 1; i < script.calls.size(); ++i)
    EXPECT_EQ(ticks_of(script.calls[i].entry - script.calls[i - 1].entry, 65536), 1u);
}

TEST_F(TimerTest, AFastTickChainsAtTheStandardAverageRate) {
  script.ret = {1};
  start_ticking(1193);
  while (script.calls.size() <= 65536) advance_ms(1000);
  const auto& c = script.calls;
  for (std::size_t i = 1000; i <= 65536; i += 1000) {
    const auto chained = c[i].bios - c[i - 1000].bios;
    EXPECT_TRUE(chained == 18 || chained == 19) << chained << " at tick " << i;
  }
  // 65536 ticks of 1193 clocks are exactly 1193 standard periods, whatever the phase.
  EXPECT_EQ(c[65536].bios - c[0].bios, 1193u);
  EXPECT_EQ((c[65536].entry - c[0].entry).clocks, 65536ull * 1193);
}

TEST_F(TimerTest, ARoutineThatOverranItsWaitIsCalledAgainAtOnce) {
  script.busy_ms = {35};  // three and a half ticks of 10 ms
  script.ret = {2, 1000};
  start_ticking(kTenMs);
  advance_ms(200);
  ASSERT_EQ(script.calls.size(), 2u);
  EXPECT_EQ(script.calls[1].delay_at_entry, 0);
  EXPECT_LT((script.calls[1].entry - script.calls[0].exit).us(), 200u);
  EXPECT_EQ(script.max_depth, 1);
}

TEST_F(TimerTest, TimeSpentInTheRoutineIsChargedAgainstItsWait) {
  script.busy_ms = {15};  // one tick arrives while it runs
  script.ret = {5, 1000};
  start_ticking(kTenMs);
  advance_ms(200);
  ASSERT_EQ(script.calls.size(), 2u);
  EXPECT_EQ(ticks_of(script.calls[1].entry - script.calls[0].entry, kTenMs), 5u);
  EXPECT_EQ(ticks_of(script.calls[1].entry - script.calls[0].exit, kTenMs), 4u);
}

std::vector<pc::MachineTime> g_rearm_calls;
// Overruns fifteen times in a row, then re-arms itself as a song's restart does.
std::uint16_t overrun_then_rearm() {
  g_rearm_calls.push_back(pc::Machine::current()->now());
  if (g_rearm_calls.size() < 16) {
    pc::delay(35);
    return 2;
  }
  if (g_rearm_calls.size() == 16) {
    start_time_out(2);
    return 1;
  }
  return 1000;
}

TEST_F(TimerTest, ARoutineThatKeepsOverrunningWaitsItsOwnTicksOnceItsBacklogIsDropped) {
  g_rearm_calls.clear();
  time_out_routine = overrun_then_rearm;
  start_ticking(kTenMs);
  advance_ms(2000);
  ASSERT_GE(g_rearm_calls.size(), 17u);
  EXPECT_LE(ticks_of(g_rearm_calls[16] - g_rearm_calls[15], kTenMs), 2u);
}

TEST_F(TimerTest, NestedTicksChainAndCountButNeverCallTheRoutineAgain) {
  script.busy_ms = {500, 0};  // about nine standard ticks inside the routine
  script.ret = {1, 1000};
  start_ticking(0);
  std::uint8_t inside_flag = 0;
  std::uint16_t inside_delay = 0;
  int inside_depth = 0;
  at_ms(400, [&] {
    inside_flag = user_routine_on;
    inside_delay = sound_delay;
    inside_depth = script.depth;
  });
  advance_ms(1000);
  EXPECT_EQ(inside_depth, 1);
  EXPECT_EQ(inside_flag, 1);
  // The six or seven nested ticks so far counted below zero.
  EXPECT_GE(inside_delay, 65536 - 8);
  EXPECT_LE(inside_delay, 65536 - 5);
  EXPECT_EQ(script.max_depth, 1);
  ASSERT_GE(script.calls.size(), 2u);
  EXPECT_TRUE(script.calls[0].interrupts_on);
  // Every tick inside the routine still reached the BIOS clock; then the overrun call follows.
  EXPECT_GE(script.calls[1].bios - script.calls[0].bios, 8u);
  EXPECT_LT((script.calls[1].entry - script.calls[0].exit).us(), 200u);
  EXPECT_EQ(user_routine_on, 0);
}

}  // namespace
