// Port accesses and the events between them: what the host does between two accesses lands at
// the next one, and repeated reads are single reads in a row.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/virtual/virtual_host.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

// What a run saw: machine times in clocks and values read, in order.
std::vector<std::uint64_t> g_seen;

void note_tick() {
  g_seen.push_back(1000000000 + pc::Machine::current()->now().clocks);
  g_seen.push_back(pc::inportb(0x388));
  pc::outportb(0x20, 0x20);
}

void fm_write(std::uint8_t reg, std::uint8_t value) {
  pc::outportb(0x388, reg);
  pc::outportb(0x389, value);
}

using Reads = std::function<std::uint8_t(std::uint16_t port, unsigned count)>;

struct Case {
  std::string name;
  std::uint16_t port;
  std::uint32_t pit_divisor;  // of channel 0, whose ticks land between the reads
  bool interrupts;
  bool fm_timer;                  // timer 1 runs and expires among the reads
  std::uint64_t scheduled_clock;  // 0 for none
};

std::vector<std::uint64_t> run(const Case& c, const Reads& reads) {
  g_seen.clear();
  pc::VirtualHost host;
  pc::Machine machine(host);
  pc::setvect(8, note_tick);
  pc::outportb(0x43, 0x36);
  pc::outportb(0x40, std::uint8_t(c.pit_divisor));
  pc::outportb(0x40, std::uint8_t(c.pit_divisor >> 8));
  if (c.fm_timer) {
    fm_write(2, 0xFF);
    fm_write(4, 0x80);
    fm_write(4, 0x01);
  }
  if (c.scheduled_clock != 0) {
    machine.schedule(pc::MachineTime::from_clocks(c.scheduled_clock),
                     [] { g_seen.push_back(2000000000 + pc::Machine::current()->now().clocks); });
  }
  if (!c.interrupts) pc::disable();
  // Every count up to 400, so that some runs end exactly where an event is due or the timer
  // expires.
  std::vector<unsigned> counts = {1000, 200};
  for (unsigned n = 0; n <= 400; ++n) counts.push_back(n);
  for (unsigned count : counts) {
    g_seen.push_back(reads(c.port, count));
    g_seen.push_back(machine.now().clocks);
    if (c.fm_timer) fm_write(4, 0x80);  // the status cleared, the timer runs on
  }
  pc::enable();
  g_seen.push_back(machine.now().clocks);
  return g_seen;
}

TEST(RepeatedReads, AreSingleReadsInARow) {
  const Case cases[] = {
      {"fm status, slow timer", 0x388, 0, true, false, 0},
      {"fm status, ticks between reads", 0x388, 97, true, false, 0},
      {"fm status, ticks every few reads", 0x388, 13, true, false, 0},
      {"fm status, its timer expiring", 0x388, 0, true, true, 0},
      {"fm status, both", 0x388, 211, true, true, 0},
      {"fm status, interrupts off", 0x388, 97, false, true, 0},
      {"fm status, a scheduled action", 0x388, 0, true, false, 700},
      {"colour table", 0x3C9, 97, true, false, 0},
      {"timer count", 0x40, 301, true, false, 0},
  };
  const Reads single = [](std::uint16_t port, unsigned count) {
    std::uint8_t value = 0xFF;
    for (unsigned i = 0; i < count; ++i) value = pc::inportb(port);
    return value;
  };
  const Reads repeated = [](std::uint16_t port, unsigned count) {
    return pc::inportb_repeat(port, count);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint64_t> expected = run(c, single);
    EXPECT_EQ(run(c, repeated), expected);
  }
}

std::vector<std::uint64_t> g_keys;

void note_key() {
  g_keys.push_back(pc::inportb(0x60));
  pc::outportb(0x20, 0x20);
}

void note_timer() {
  g_keys.push_back(8);
  pc::outportb(0x20, 0x20);
}

// Events between two port accesses, each before the first tick, land within the next three.
TEST(PortAccesses, DeliverWhatHappenedSinceTheLastOne) {
  using Event = void (*)(pc::Machine&);
  const struct {
    const char* name;
    Event event;
    std::vector<std::uint64_t> seen;  // bytes the keyboard handler read, 7 for the action
  } cases[] = {
      {"key down",
       [](pc::Machine& m) {
         m.key_down(pc::Key{0x1E, false});
       },
       {0x1E}},
      {"key up",
       [](pc::Machine& m) {
         m.key_up(pc::Key{0x1E, false});
       },
       {0x9E}},
      {"grey key",
       [](pc::Machine& m) {
         m.key_down(pc::Key{0x48, true});
       },
       {0xE0, 0x48}},
      {"action due now",
       [](pc::Machine& m) { m.schedule(m.now(), [] { g_keys.push_back(7); }); },
       {7}},
      {"timer reprogrammed",
       [](pc::Machine&) {
         pc::outportb(0x43, 0x36);
         pc::outportb(0x40, 3);  // one tick within the three reads
         pc::outportb(0x40, 0);
       },
       {8}},
  };
  // Repeated reads skip ahead to the scheduler's horizon: the event must have moved it.
  for (const bool repeated : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (repeated ? ", repeated reads" : ""));
      g_keys.clear();
      pc::VirtualHost host;
      pc::Machine machine(host);
      pc::setvect(8, note_timer);
      pc::setvect(9, note_key);
      for (int i = 0; i < 100; ++i) pc::inportb(0x388);  // accesses with nothing due
      c.event(machine);
      if (repeated) {
        pc::inportb_repeat(0x388, 3);
      } else {
        for (int i = 0; i < 3; ++i) pc::inportb(0x388);
      }
      EXPECT_EQ(g_keys, c.seen);
    }
  }
}

}  // namespace
