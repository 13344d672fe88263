// The FM card's ports: address latch, timers, status, detection; the mixer's speaker output.
#include "platform/fm_synth.h"
#include "platform/ports.h"
#include "platform/speaker.h"
#include "tests/support/machine_fixture.h"

namespace {

// Port 0x388 latches the register number and 0x389 takes its value. The status reads are there to
// let time pass, since each port access costs machine time: 1 + 6 + 1 + 35 = 43 accesses come to
// about 42 microseconds. Changing the loop counts shifts the times other tests here rely on.
void write_register(std::uint8_t reg, std::uint8_t value) {
  pc::outportb(0x388, reg);
  for (int i = 0; i < 6; ++i) pc::inportb(0x388);
  pc::outportb(0x389, value);
  for (int i = 0; i < 35; ++i) pc::inportb(0x388);
}

// The usual AdLib check: with both timers masked and the flags reset, the top three status bits
// must be clear; after timer 1 has run out, they must read 0xC0. Without a card the port reads
// 0xFF, so the first condition already fails.
bool detect() {
  write_register(4, 0x60);
  write_register(4, 0x80);
  const std::uint8_t s1 = pc::inportb(0x388);
  // A preset of 0xFF leaves one count of 80 microseconds before the timer overflows.
  write_register(2, 0xFF);
  write_register(4, 0x21);
  // At about a microsecond a read, 200 reads comfortably outlast the 80 microseconds of timer 1.
  for (int i = 0; i < 200; ++i) pc::inportb(0x388);
  const std::uint8_t s2 = pc::inportb(0x388);
  // Both timers are stopped and the flags reset again, so the check leaves no running timer
  // behind.
  write_register(4, 0x60);
  write_register(4, 0x80);
  return (s1 & 0xE0) == 0 && (s2 & 0xE0) == 0xC0;
}

using FmPortsTest = MachineTest;
using FmPortsWithoutCardTest = MachineWithoutFmTest;

TEST_F(FmPortsTest, DetectionFindsTheCard) {
  EXPECT_TRUE(detect());
}

TEST_F(FmPortsWithoutCardTest, DetectionFailsWithoutOne) {
  EXPECT_FALSE(detect());
  EXPECT_EQ(pc::inportb(0x388), 0xFF);
}

TEST_F(FmPortsTest, WritesAreLoggedWithTheirTimes) {
  const pc::MachineTime start = now();
  write_register(0xA0, 0xB2);
  write_register(0xB0, 0x31);
  // Two register writes make two entries: neither the address latch nor the pausing reads are
  // logged.
  ASSERT_EQ(fm_writes().size(), 2u);
  EXPECT_EQ(fm_writes()[0].reg, 0xA0);
  EXPECT_EQ(fm_writes()[0].value, 0xB2);
  // A register write with its pauses takes about 42 microseconds.
  EXPECT_NEAR(double((fm_writes()[1].time - fm_writes()[0].time).us()), 42.0, 2.0);
  EXPECT_GE(fm_writes()[0].time, start);
  EXPECT_NE(trace_lines()[0].find(" fm 0xa0 0xb2"), std::string::npos);
}

TEST_F(FmPortsTest, TimersSetTheirStatusBitsUnlessMasked) {
  const struct {
    // In the control value, bits 0 and 1 start timers 1 and 2, and bits 6 and 5 mask them. So 0x21
    // runs timer 1 with timer 2 masked, while 0x41 runs timer 1 with its own flag held back.
    std::uint8_t preset_reg, preset, control;
    std::uint64_t before_us, after_us;
    // Bit 7 is set with either flag, bit 6 belongs to timer 1 and bit 5 to timer 2, hence 0xC0 and
    // 0xA0.
    std::uint8_t status;
  } cases[] = {
      {2, 0xFF, 0x21, 40, 120, 0xC0},   // timer 1: 80 us a count
      {3, 0xFE, 0x42, 500, 700, 0xA0},  // timer 2: 320 us a count, two counts
      {2, 0xFF, 0x41, 40, 200, 0x00},   // masked: no flag
  };
  for (const auto& c : cases) {
    // 0x60 has both start bits clear, so it also stops the timer left running by the case before.
    write_register(4, 0x60);
    write_register(4, 0x80);
    write_register(c.preset_reg, c.preset);
    const pc::MachineTime start = now();
    write_register(4, c.control);
    // The two checks stand on either side of the expiry: for timer 2, two counts take 640
    // microseconds, between 500 and 700.
    machine().advance_to(start + pc::MachineTime::from_us(c.before_us));
    EXPECT_EQ(pc::inportb(0x388) & 0xE0, 0) << int(c.control);
    machine().advance_to(start + pc::MachineTime::from_us(c.after_us));
    EXPECT_EQ(pc::inportb(0x388) & 0xE0, c.status) << int(c.control);
    write_register(4, 0x80);
    EXPECT_EQ(pc::inportb(0x388) & 0xE0, 0) << int(c.control);
  }
}

// A count of 0 is the longest period, 256 counts; a running timer expires again each period
// after its status is reset.
TEST_F(FmPortsTest, TimersExpireAfterEachFullPeriodAndRepeat) {
  const struct {
    std::uint8_t preset_reg, control, status;
    std::uint64_t period_us;
  } cases[] = {
      {2, 0x21, 0xC0, 256 * 80},   // timer 1, timer 2 masked
      {3, 0x42, 0xA0, 256 * 320},  // timer 2, timer 1 masked
  };
  for (const auto& c : cases) {
    write_register(4, 0x60);
    write_register(4, 0x80);
    write_register(c.preset_reg, 0x00);
    // Taken before the control write, whose value reaches the card some 8 accesses later. The
    // timer therefore runs a few microseconds behind this time, which the margin of 10 on either
    // side of each expiry has to cover.
    const pc::MachineTime start = now();
    write_register(4, c.control);
    for (std::uint64_t n = 1; n <= 3; ++n) {
      SCOPED_TRACE(testing::Message() << "control " << int(c.control) << ", period " << n);
      machine().advance_to(start + pc::MachineTime::from_us(n * c.period_us - 10));
      EXPECT_EQ(pc::inportb(0x388) & 0xE0, 0);
      machine().advance_to(start + pc::MachineTime::from_us(n * c.period_us + 10));
      EXPECT_EQ(pc::inportb(0x388) & 0xE0, c.status);
      // Clearing the flag must not restart the count: the next expiry is still measured from the
      // common start, so a restart would make it late.
      write_register(4, 0x80);
    }
  }
}

// Switches audio on in the fixture, without which samples() stays empty.
class MixerTest : public MachineTest {
 protected:
  MixerTest() : MachineTest(Options{.fm_card = true, .audio = true}) {}
};

TEST_F(MixerTest, SpeakerPlaysASquareWaveOnlyWhileOn) {
  advance_ms(10);
  pc::sound(1000);
  advance_ms(100);
  pc::nosound();
  advance_ms(10);
  // Brings the sound up to the present machine time, so that all 120 ms are there to be counted.
  machine().sync_audio();
  const auto& s = samples();
  EXPECT_NEAR(double(s.size()), 0.120 * pc::kFmSampleRate, 2.0);
  // The window from 11 to 109 ms stays one millisecond inside the tone at both ends, so the edges
  // do not disturb the count. Its 98 ms hold 98 cycles with two sign changes each, about 196.
  const std::size_t on = std::size_t(0.011 * pc::kFmSampleRate);
  const std::size_t off = std::size_t(0.109 * pc::kFmSampleRate);
  int crossings = 0;
  for (std::size_t i = on + 1; i < off; ++i) crossings += (s[i] > 0) != (s[i - 1] > 0);
  EXPECT_NEAR(crossings, 2 * 98, 4);  // 1000 Hz for 98 ms
  for (std::size_t i = 0; i < std::size_t(0.009 * pc::kFmSampleRate); ++i) ASSERT_EQ(s[i], 0);
  // The window closed 1 ms before the tone did; the 100 extra samples step over that rest.
  for (std::size_t i = off + 100; i < s.size(); ++i) ASSERT_EQ(s[i], 0);
}

TEST_F(MixerTest, FmWritesReachTheSynthesizerOnTheirSample) {
  // One channel, both operators loud with a fast attack, keyed on at 10 ms.
  const std::uint8_t setup[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x00}, {0x43, 0x00},
                                   {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00},
                                   {0xC0, 0x01}, {0xA0, 0x41}};
  for (const auto& w : setup) write_register(w[0], w[1]);
  advance_ms(10);
  // Turns machine clocks into a sample number, multiplying first so that the integer division
  // loses less than one sample. It is taken before the key-on write, so each sample below it must
  // be silent.
  const std::size_t on = std::size_t(now().clocks * pc::kFmSampleRate / pc::kPitHz);
  // 0x32 sets the key-on bit, block 4 and the two high bits of the frequency number; with 0x41 in
  // 0xA0 that number is 0x241, a tone of about 438 Hz.
  write_register(0xB0, 0x32);
  advance_ms(50);
  machine().sync_audio();
  const auto& s = samples();
  ASSERT_GT(s.size(), on);
  for (std::size_t i = 0; i < on; ++i) ASSERT_EQ(s[i], 0) << i;
  int loud = 0;
  for (std::size_t i = on; i < s.size(); ++i) loud += std::abs(s[i]) > 100;
  EXPECT_GT(loud, 100);
}

TEST_F(FmPortsTest, NoAudioIsMadeUnlessTheHostWantsIt) {
  pc::sound(500);
  advance_ms(100);
  // Even an explicit request for the sound up to now yields nothing, although the speaker has been
  // on for 100 ms.
  machine().sync_audio();
  EXPECT_TRUE(samples().empty());
}

}  // namespace
