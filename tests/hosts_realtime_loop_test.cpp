// The real-time loop that the window host and the browser host share, on a host of input and
// output only whose clock the test moves: a sleep sets the clock to its end, so the loop's
// frames, wake-ups, key times and pictures are exact.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "hosts/shared/realtime_host.h"
#include "platform/bios.h"
#include "platform/fm_synth.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace {

using namespace std::chrono_literals;
using pc::Key;
using pc::MachineTime;
using Reading = pc::RealtimeHost::Reading;
using Shows = pc::ScreenPicture::Shows;

constexpr Reading kStart = 7s;  // the host's clock has an origin of its own
constexpr Reading kFrame = pc::RealtimeHost::kFrame;

class ClockedHost : public pc::RealtimeHost {
 public:
  struct Options {
    bool audio = false;
    bool show_key_waits = false;
  };
  explicit ClockedHost(Options o)
      : RealtimeHost(Pace{.audio_period = kFrame / 2, .show_key_waits = o.show_key_waits}),
        audio_(o.audio) {}

  // A key of the host's keyboard, arriving when the clock reaches `at`.
  struct Arrival {
    Reading at = kStart;
    Key key;
    bool down = true;
    bool repeat = false;
    std::optional<Locks> locks = std::nullopt;
  };
  void arrive(Arrival a) { arrivals_.push_back(a); }
  // The host's Caps Lock and Num Lock with a key.
  static Locks locks(bool caps, bool num) { return Locks{.caps = caps, .num = num}; }

  struct Shown {
    Reading at;
    Shows shows;
    int width;
    bool key_wait;
  };
  struct Sent {
    Key key;
    bool down;
    MachineTime at;
    bool operator==(const Sent&) const = default;
  };
  Reading now = kStart;
  std::vector<Reading> sleeps;  // each sleep's end
  std::vector<Shown> shown;
  std::vector<Sent> sent;
  std::size_t samples = 0;

  bool wants_audio() const override { return audio_; }
  void audio(const std::int16_t*, std::size_t count) override { samples += count; }
  void stdout_text(const char*) override {}
  [[noreturn]] void exit(int status) override { throw pc::ProcessExit{status}; }

 private:
  Reading clock_now() const override { return now; }
  void sleep_until(Reading wake) override {
    sleeps.push_back(wake);
    now = std::max(now, wake);
  }
  void read_input(pc::Machine& machine) override {
    while (!arrivals_.empty() && arrivals_.front().at <= now) {
      const Arrival a = arrivals_.front();
      arrivals_.pop_front();
      keyboard_key(machine, a.key, a.down, a.repeat, a.locks ? &*a.locks : nullptr);
    }
  }
  void show(const pc::Machine&, const pc::ScreenPicture& screen, bool key_wait) override {
    shown.push_back({now, screen.shows(), screen.width(), key_wait});
  }
  void key_sent(Key key, bool down, MachineTime at) override { sent.push_back({key, down, at}); }

  bool audio_;
  std::deque<Arrival> arrivals_;
};

const Key kA{0x1E};

TEST(RealtimeLoop, AWaitFollowsTheClockWakingOnceAFrame) {
  ClockedHost host({});
  pc::Machine machine(host);
  host.wait(machine, MachineTime::from_ms(1000));
  EXPECT_EQ(machine.now(), MachineTime::from_ms(1000));
  // Seventy frames, then the wait's end (70 frames of 14285714 ns are 20 ns short of a second).
  std::vector<Reading> expected;
  for (int k = 1; k <= 70; ++k) expected.push_back(kStart + k * kFrame);
  expected.push_back(kStart + 1s);
  EXPECT_EQ(host.sleeps, expected);
}

TEST(RealtimeLoop, TheSoundIsHandedOnEveryAudioPeriod) {
  ClockedHost host({.audio = true});
  pc::Machine machine(host);
  host.wait(machine, MachineTime::from_ms(1000));
  Reading last = kStart;
  for (Reading wake : host.sleeps) {
    EXPECT_LE(wake - last, kFrame / 2);
    last = wake;
  }
  EXPECT_EQ(host.sleeps.size(), 141u);  // every half frame, and the end
  EXPECT_NEAR(double(host.samples), double(pc::kFmSampleRate), 1.0);
}

TEST(RealtimeLoop, TheScreenIsShownAtAFrameWhenItChangedOnly) {
  ClockedHost host({});
  pc::Machine machine(host);
  const auto frames = [&](int n) {
    host.wait(machine, machine.now() + MachineTime::from_ms(15 * n));
  };
  const struct {
    const char* what;
    void (*change)();
    std::size_t shown;  // pictures shown by then
    Shows shows;
    int width;
  } steps[] = {
      {"the text mode at power-on", [] {}, 1, Shows::text, 640},
      {"nothing changed", [] {}, 1, Shows::text, 640},
      {"mode 0x13", [] { pc::bios_set_video_mode(0x13); }, 2, Shows::picture, 320},
      {"a pixel", [] { pc::video_memory()[100 * 320 + 160] = 15; }, 3, Shows::picture, 320},
      {"the same pixel again", [] { pc::video_memory()[100 * 320 + 160] = 15; }, 3, Shows::picture,
       320},
      {"a colour",
       [] {
         pc::outportb(0x3C8, 15);
         for (int i = 0; i < 3; ++i) pc::outportb(0x3C9, 20);
       },
       4, Shows::picture, 320},
      {"the display off", [] { pc::bios_display_off(true); }, 5, Shows::nothing, 320},
      {"a pixel while it is off", [] { pc::video_memory()[0] = 1; }, 5, Shows::nothing, 320},
      {"the display on", [] { pc::bios_display_off(false); }, 6, Shows::picture, 320},
  };
  for (const auto& step : steps) {
    step.change();
    frames(3);
    ASSERT_EQ(host.shown.size(), step.shown) << step.what;
    EXPECT_EQ(host.shown.back().shows, step.shows) << step.what;
    EXPECT_EQ(host.shown.back().width, step.width) << step.what;
  }
  EXPECT_EQ(host.frames_presented(), 6u);
}

TEST(RealtimeLoop, AKeyReachesTheMachineAtTheWholeMicrosecondOfTheFrameItWasReadAt) {
  ClockedHost host({});
  pc::Machine machine(host);
  host.wait(machine, MachineTime::from_ms(1));  // the clock's reading kStart is machine time 0
  host.arrive({.at = kStart + 20ms, .key = pc::keys::enter});
  host.arrive({.at = kStart + 20ms, .key = pc::keys::enter, .down = false});
  // Read at the second frame, 28571428 ns in: machine time 34090 clocks, which the whole
  // microsecond 28571 names exactly.
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
  EXPECT_EQ(host.sent, (std::vector<ClockedHost::Sent>{
                           {pc::keys::enter, true, MachineTime::from_us(28571)},
                           {pc::keys::enter, false, MachineTime::from_us(28571)}}));
  EXPECT_EQ(host.now, kStart + 2 * kFrame);
}

TEST(RealtimeLoop, TheMachinesLocksFollowTheHostsBeforeAKey) {
  using Sent = ClockedHost::Sent;
  const struct {
    const char* what;
    ClockedHost::Arrival arrival;
    std::vector<Key> pressed;  // in order, each pressed and released but the last (only pressed)
  } cases[] = {
      {"Caps Lock turned on elsewhere",
       {.key = kA, .locks = ClockedHost::locks(true, true)},
       {pc::keys::caps_lock, kA}},
      {"Num Lock turned off elsewhere",
       {.key = kA, .locks = ClockedHost::locks(false, false)},
       {pc::keys::num_lock, kA}},
      {"both as the machine has them", {.key = kA, .locks = ClockedHost::locks(false, true)}, {kA}},
      {"a host that does not know them (a touch button)", {.key = kA}, {kA}},
      {"the host's repeat of a lock key",
       {.key = pc::keys::caps_lock, .repeat = true, .locks = ClockedHost::locks(true, true)},
       {}},
      {"the host's repeat of a key",
       {.key = kA, .repeat = true, .locks = ClockedHost::locks(false, true)},
       {kA}},
  };
  for (const auto& c : cases) {
    ClockedHost host({});
    pc::Machine machine(host);
    host.arrive(c.arrival);
    host.wait(machine, MachineTime::from_ms(20));
    std::vector<Sent> expected;
    for (std::size_t i = 0; i < c.pressed.size(); ++i) {
      expected.push_back({c.pressed[i], true, MachineTime{}});
      if (i + 1 < c.pressed.size()) expected.push_back({c.pressed[i], false, MachineTime{}});
    }
    EXPECT_EQ(host.sent, expected) << c.what;
  }
}

TEST(RealtimeLoop, AHostThatShowsKeyWaitsShowsEachOnceChangedOrNot) {
  ClockedHost host({.show_key_waits = true});
  pc::Machine machine(host);
  pc::bios_set_video_mode(0x13);
  host.arrive({.at = kStart + 100ms, .key = kA});
  host.arrive({.at = kStart + 300ms, .key = kA});
  pc::bios_read_key();
  pc::bios_read_key();
  std::vector<Reading> key_waits;
  for (const auto& s : host.shown) {
    if (s.key_wait) key_waits.push_back(s.at);
  }
  // At the first wait, and at the second, which began just after the first key.
  ASSERT_EQ(key_waits.size(), 2u);
  EXPECT_EQ(key_waits[0], kStart);
  EXPECT_EQ(key_waits[1], kStart + 8 * kFrame);
}

}  // namespace
