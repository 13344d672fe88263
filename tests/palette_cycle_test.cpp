// Palette cycling: the rotation in both directions, its hook on the user tick, its rate with and
// without the music timer, and palette bursts of the main program while it runs.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/midi.h"
#include "lib/palette.h"
#include "platform/bios.h"
#include "platform/interrupts.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;
using Palette = std::array<std::uint8_t, kPaletteBytes>;

constexpr std::uint8_t kUserTick = 0x1C;

Palette ramp() {
  Palette p;
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = static_cast<std::uint8_t>((i * 5 + i / 3) % 64);
  return p;
}

Palette reference() {
  Palette p;
  std::memcpy(p.data(), _palette, kPaletteBytes);
  return p;
}

// The ticks (counted from the first after the recorder went in) at which `_palette` changed.
struct TickLog {
  Palette last;
  std::uint32_t ticks = 0;
  std::vector<std::uint32_t> changed;
};
TickLog* tick_log = nullptr;

// Called by the cycling handler after each of its runs, as its predecessor.
void record_tick() {
  ++tick_log->ticks;
  const Palette now = reference();
  if (now != tick_log->last) tick_log->changed.push_back(tick_log->ticks);
  tick_log->last = now;
}

std::uint32_t music_ticks = 0;
std::uint16_t count_music_tick() {
  ++music_ticks;
  return 1;
}

class PaletteCycleTest : public MachineTest {
 protected:
  void SetUp() override {
    const Palette p = ramp();
    std::memcpy(_palette, p.data(), kPaletteBytes);
    log_.last = p;
    tick_log = &log_;
  }
  void TearDown() override { tick_log = nullptr; }
  const std::uint8_t* shown(int entry) const { return dac() + entry * 3; }
  TickLog log_;
};

TEST_F(PaletteCycleTest, CycleMovesEveryColourTowardStartAndWrapsTheFirstToEnd) {
  struct Case {
    int start, end;
    std::vector<int> from;  // entry i of the range takes the old colour of from[i - low]
  };
  const Case cases[] = {
      {10, 15, {11, 12, 13, 14, 15, 10}},
      {15, 10, {15, 10, 11, 12, 13, 14}},
      {5, 5, {5}},
      {0, 255, {}},
  };
  for (const Case& c : cases) {
    const Palette before = ramp();
    std::memcpy(_palette, before.data(), kPaletteBytes);
    // The display holds something else, so that the entries written show.
    const Palette zero{};
    change_palette(zero.data());
    cycle_palette(static_cast<std::uint8_t>(c.start), static_cast<std::uint8_t>(c.end));
    const int low = std::min(c.start, c.end), high = std::max(c.start, c.end);
    Palette expected = before;
    for (int i = low; i <= high; ++i) {
      const int from = c.from.empty() ? (i == 255 ? 0 : i + 1) : c.from[i - low];
      std::memcpy(&expected[i * 3], &before[from * 3], 3);
    }
    EXPECT_EQ(reference(), expected) << c.start << " to " << c.end;
    for (int i = 0; i < 256; ++i) {
      const bool written = i >= low && i <= high;
      EXPECT_EQ(std::memcmp(shown(i), written ? &expected[i * 3] : &zero[i * 3], 3), 0)
          << c.start << " to " << c.end << ", entry " << i;
    }
  }
}

TEST_F(PaletteCycleTest, SixRotationsOfSixEntriesComeBackInEitherDirection) {
  for (const auto& [start, end] : {std::pair{10, 15}, std::pair{15, 10}}) {
    const Palette before = reference();
    for (int i = 0; i < 6; ++i) {
      cycle_palette(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end));
      if (i < 5) {
        EXPECT_NE(reference(), before);
      }
    }
    EXPECT_EQ(reference(), before) << start << " to " << end;
  }
}

TEST_F(PaletteCycleTest, EqualEndsInstallNothing) {
  const pc::InterruptHandler before = pc::getvect(kUserTick);
  set_cycle(5, 5, 0);
  EXPECT_EQ(pc::getvect(kUserTick), before);
  advance_ms(1000);
  EXPECT_EQ(reference(), ramp());
  reset_cycle();
  EXPECT_EQ(pc::getvect(kUserTick), before);
}

TEST_F(PaletteCycleTest, TheRotationComesOnceEveryDelayPlusOneTicks) {
  for (const std::uint16_t delay : {0, 2, 17}) {
    log_ = TickLog{reference(), 0, {}};
    pc::setvect(kUserTick, record_tick);
    set_cycle(10, 15, delay);
    EXPECT_EQ(old_cycle_vect, record_tick);
    advance_ms(5000);
    reset_cycle();
    EXPECT_EQ(pc::getvect(kUserTick), record_tick);
    ASSERT_GE(log_.changed.size(), 3u);
    // The tick counter is kept between periods of cycling: the first may come early.
    EXPECT_LE(log_.changed[0], delay + 1u);
    for (std::size_t i = 1; i < log_.changed.size(); ++i) {
      EXPECT_EQ(log_.changed[i] - log_.changed[i - 1], delay + 1u) << "delay " << delay;
    }
    // The entries written from the tick are on the display.
    EXPECT_EQ(std::memcmp(shown(10), &_palette[30], 18), 0);
  }
}

TEST_F(PaletteCycleTest, ASecondSetCycleWhileCyclingRunsKeepsTheFirstPredecessor) {
  pc::setvect(kUserTick, record_tick);
  set_cycle(10, 15, 0);
  set_cycle(20, 24, 0);
  EXPECT_EQ(old_cycle_vect, record_tick);
  advance_ms(1000);
  // The new range turned once a tick; the predecessor ran on every tick.
  const Palette before = ramp();
  EXPECT_EQ(std::memcmp(&_palette[30], &before[30], 18), 0);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(std::memcmp(&_palette[(20 + i) * 3], &before[(20 + (i + log_.ticks) % 5) * 3], 3), 0)
        << i;
  }
  EXPECT_GE(log_.ticks, 18u);
  reset_cycle();
  EXPECT_EQ(pc::getvect(kUserTick), record_tick);
}

TEST_F(PaletteCycleTest, CyclingKeepsItsRateWhileTheMusicTimerRunsFast) {
  const TimeOutRoutine music = time_out_routine;
  time_out_routine = count_music_tick;
  music_ticks = 0;
  clock_install();
  set_clock_rate(1193);  // 1000 ticks a second
  start_time_out(1);
  pc::setvect(kUserTick, record_tick);
  set_cycle(10, 15, 0);
  const std::uint32_t bios_before = pc::bda_read32(0x6C);
  advance_ms(10000);
  const std::uint32_t bios_ticks = pc::bda_read32(0x6C) - bios_before;
  reset_cycle();
  clock_uninstall();
  time_out_routine = music;
  // 18.2 a second, and not one tick of the music timer lost to the cycling handler.
  EXPECT_NEAR(bios_ticks, 182, 1);
  EXPECT_NEAR(log_.changed.size(), 182, 1);
  EXPECT_NEAR(music_ticks, 10000, 2);
}

TEST_F(PaletteCycleTest, PaletteBurstsOfTheProgramAreNeverCutByARotation) {
  set_cycle(10, 15, 0);
  Palette p{};
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = static_cast<std::uint8_t>(i % 61);
  int mismatches = 0;
  // Bursts start right after the retrace; over 600 of them, timer ticks fall inside many.
  for (int round = 0; round < 600; ++round) {
    change_palette(p.data());
    for (int i = 0; i < 256; ++i) {
      if (i >= 10 && i <= 15) continue;
      if (std::memcmp(shown(i), &p[i * 3], 3) != 0) ++mismatches;
    }
  }
  reset_cycle();
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PaletteCycleTest, SingleEntriesOfTheProgramAreNeverCutByARotation) {
  change_palette(_palette);
  const Palette before = reference();
  set_cycle(10, 15, 0);
  const std::uint64_t start_ms = now_ms();
  int cut = 0;
  // Each tick that falls among these calls would land between an index and its data.
  for (int round = 0; round < 200000; ++round) {
    const auto v = static_cast<std::uint8_t>(round % 64);
    const std::uint8_t colour[3] = {v, static_cast<std::uint8_t>(63 - v),
                                    static_cast<std::uint8_t>(v / 2)};
    set_palette(20, colour[0], colour[1], colour[2]);
    if (std::memcmp(shown(20), colour, 3) != 0) ++cut;
    // The entry right after the cycled range is never written.
    if (std::memcmp(shown(16), &before[16 * 3], 3) != 0) ++cut;
  }
  reset_cycle();
  EXPECT_GE(now_ms() - start_ms, 10 * 55u);  // ten ticks at least
  EXPECT_NE(reference(), before);
  EXPECT_EQ(cut, 0);
}

}  // namespace
