// The PIT, the 8259 and the BIOS timer chain, on machine time.
#include <vector>

#include "platform/bios.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/speaker.h"
#include "tests/support/machine_fixture.h"

namespace {

using pc::MachineTime;

void set_divisor(std::uint16_t divisor) {
  pc::outportb(0x43, 0x36);
  pc::outportb(0x40, std::uint8_t(divisor));
  pc::outportb(0x40, std::uint8_t(divisor >> 8));
}

std::uint32_t bios_ticks() {
  return pc::bda_read32(0x6C);
}

// Handlers are plain functions: they report through these.
std::vector<MachineTime> g_entries;
int g_depth = 0;
int g_max_depth = 0;
pc::InterruptHandler g_previous = nullptr;
unsigned g_busy_ms = 0;
std::vector<int> g_order;  // the handlers' marks in the order they ran: 1 for a key byte

void counting_user_tick() {
  g_entries.push_back(pc::Machine::current()->now());
  g_previous();
}

void handler_without_eoi() {
  g_entries.push_back(pc::Machine::current()->now());
}

void handler_with_eoi() {
  g_entries.push_back(pc::Machine::current()->now());
  pc::outportb(0x20, 0x20);
}

// As the music timer: EOI, enable, then work long enough for the next tick to nest.
void nesting_handler() {
  g_entries.push_back(pc::Machine::current()->now());
  ++g_depth;
  g_max_depth = std::max(g_max_depth, g_depth);
  pc::outportb(0x20, 0x20);
  if (g_depth == 1) {
    pc::enable();
    pc::delay(g_busy_ms);
    pc::disable();
  }
  --g_depth;
}

void logging_key_handler() {
  pc::inportb(0x60);
  g_order.push_back(1);
  pc::outportb(0x20, 0x20);
}

class TimerTest : public MachineTest {
 protected:
  void SetUp() override {
    g_entries.clear();
    g_depth = g_max_depth = 0;
    g_previous = nullptr;
    g_order.clear();
  }
};

TEST_F(TimerTest, ChannelZeroTicksAtTheInputClockOverTheDivisor) {
  struct Case {
    std::uint16_t divisor;
    std::uint64_t ms;
    std::size_t ticks;
  } cases[] = {
      {0, 1000, 18},       // 65536: about 18.2 a second
      {1193, 100, 100},    // 1 kHz
      {11931, 1000, 100},  // 100 Hz
  };
  for (const Case& c : cases) {
    pc::setvect(8, handler_with_eoi);
    if (c.divisor != 0) set_divisor(c.divisor);
    g_entries.clear();
    const MachineTime start = now();
    advance_ms(c.ms);
    EXPECT_EQ(g_entries.size(), c.ticks) << c.divisor;
    if (g_entries.size() >= 2) {
      const std::uint64_t period = g_entries[1].clocks - g_entries[0].clocks;
      EXPECT_EQ(period, c.divisor == 0 ? 65536u : c.divisor);
      EXPECT_LE(g_entries[0].clocks - start.clocks, period + 2);
    }
  }
}

TEST_F(TimerTest, BiosHandlerCountsTicksAndCallsTheUserTick) {
  g_previous = pc::getvect(0x1C);
  ASSERT_NE(g_previous, nullptr);
  pc::setvect(0x1C, counting_user_tick);
  const std::uint32_t before = bios_ticks();
  advance_ms(1000);
  EXPECT_EQ(bios_ticks() - before, 18u);
  EXPECT_EQ(g_entries.size(), 18u);
  // The BIOS sends EOI itself: ticks keep coming.
  advance_ms(1000);
  EXPECT_EQ(bios_ticks() - before, 36u);
}

TEST_F(TimerTest, AnIrqStaysInServiceUntilEndOfInterrupt) {
  pc::setvect(8, handler_without_eoi);
  advance_ms(500);
  ASSERT_EQ(g_entries.size(), 1u);
  pc::outportb(0x20, 0x20);  // the pending tick arrives at once
  EXPECT_EQ(g_entries.size(), 2u);
  EXPECT_EQ(g_entries[1], now());
  advance_ms(500);
  EXPECT_EQ(g_entries.size(), 2u);
}

TEST_F(TimerTest, DisabledInterruptsWaitForEnable) {
  pc::setvect(8, handler_with_eoi);
  pc::disable();
  advance_ms(200);
  EXPECT_TRUE(g_entries.empty());
  EXPECT_FALSE(pc::interrupts_enabled());
  // save and restore keep the flag as it was
  const pc::InterruptState saved = pc::save_and_disable();
  pc::restore(saved);
  EXPECT_TRUE(g_entries.empty());
  pc::enable();
  EXPECT_EQ(g_entries.size(), 1u);  // one request held, the others lost
}

TEST_F(TimerTest, HandlerThatEnablesAfterEoiIsInterruptedByTheNextTick) {
  g_busy_ms = 200;  // about three and a half standard ticks
  pc::setvect(8, nesting_handler);
  advance_ms(100);
  EXPECT_EQ(g_max_depth, 2);
  ASSERT_GE(g_entries.size(), 4u);
  // The nested ticks come on time, not after the handler returns.
  EXPECT_EQ(g_entries[1].clocks - g_entries[0].clocks, 65536u);
  EXPECT_EQ(g_entries[2].clocks - g_entries[1].clocks, 65536u);
}

TEST_F(TimerTest, PendingIrqsArriveInMachineTimeOrder) {
  pc::setvect(8, [] {
    g_order.push_back(0);
    pc::outportb(0x20, 0x20);
  });
  pc::setvect(9, logging_key_handler);
  pc::disable();
  advance_ms(10);
  type("a");       // IRQ 1 raised now, before the next tick
  advance_ms(60);  // the tick at 54.9 ms comes after it
  pc::enable();
  ASSERT_GE(g_order.size(), 2u) << testing::PrintToString(g_order);
  EXPECT_EQ(g_order[0], 1);
  EXPECT_EQ(g_order[1], 0);
}

TEST_F(TimerTest, EndOfInterruptEndsTheInnermostHandler) {
  // A timer handler that enables before its EOI lets a key in; the key's EOI is the key's.
  pc::setvect(8, [] {
    g_order.push_back(0);
    pc::Machine::current()->type(pc::Key{0x1E});
    pc::enable();
    pc::inportb(0x61);  // the key arrives here
    g_order.push_back(2);
    pc::outportb(0x20, 0x20);
  });
  pc::setvect(9, logging_key_handler);
  advance_ms(120);
  // Both ticks and all four key bytes (press and release, twice) were handled.
  EXPECT_EQ(g_order, (std::vector<int>{0, 1, 1, 2, 0, 1, 1, 2}));
}

TEST_F(TimerTest, WaitsMoveMachineTimeAndDeliverMeanwhile) {
  const std::uint32_t ticks = bios_ticks();
  const MachineTime start = now();
  pc::delay(1000);
  EXPECT_NEAR(double((now() - start).us()), 1000000.0, 20.0);
  pc::bios_wait(500000);
  EXPECT_NEAR(double((now() - start).us()), 1500000.0, 40.0);
  pc::bios_wait(1);  // millisecond granularity
  EXPECT_NEAR(double((now() - start).us()), 1501000.0, 60.0);
  EXPECT_EQ(bios_ticks() - ticks, 27u);
}

TEST_F(TimerTest, PortAccessesCostAboutAMicrosecondEach) {
  const MachineTime start = now();
  for (int i = 0; i < 1000; ++i) pc::inportb(0x61);
  EXPECT_NEAR(double((now() - start).us()), 1000.0, 2.0);
}

TEST_F(TimerTest, CounterReadsChange) {
  const std::uint16_t a = pc::inport(0x40);
  advance_us(50);
  const std::uint16_t b = pc::inport(0x40);
  EXPECT_NE(a, b);
  // A latched count holds while the counter runs on, and reads back low then high: 50 us
  // later it is still the count of the latch, some 60 clocks above the running one.
  pc::outportb(0x43, 0x00);
  advance_us(50);
  const std::uint8_t low = pc::inportb(0x40);
  const std::uint8_t high = pc::inportb(0x40);
  const std::uint16_t latched = std::uint16_t(high << 8 | low);
  const std::uint16_t running = pc::inport(0x40);
  const std::uint16_t clocks_since_latch = latched - running;
  EXPECT_GE(clocks_since_latch, 60u);  // the 50 us
  EXPECT_LE(clocks_since_latch, 66u);  // and the port reads meanwhile
}

TEST_F(TimerTest, EqualTimesRunInTheOrderScheduled) {
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) at_ms(100, [&order, i] { order.push_back(i); });
  at_ms(50, [&order] { order.push_back(-1); });
  advance_ms(200);
  EXPECT_EQ(order, (std::vector<int>{-1, 0, 1, 2, 3, 4}));
}

TEST_F(TimerTest, SpeakerToneTracesItsFrequencyAndSilence) {
  pc::sound(440);
  pc::sound(440);
  pc::sound(10);  // 18 Hz or less changes nothing
  pc::nosound();
  pc::nosound();
  const auto lines = trace_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("tone 440"), std::string::npos);
  EXPECT_NE(lines[1].find("tone off"), std::string::npos);
  EXPECT_EQ(pc::inportb(0x61) & 3, 0);
}

TEST_F(TimerTest, ChannelZeroLoadsAreTraced) {
  set_divisor(1193);
  set_divisor(0);
  const auto lines = trace_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" pit0 1193"), std::string::npos);
  EXPECT_NE(lines[1].find(" pit0 65536"), std::string::npos);
}

}  // namespace
