// What the machine asks of its host: waits announced before time moves, key waits, audio, exit.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios.h"
#include "platform/fm_synth.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/speaker.h"

namespace {

struct Exited {
  int status;
};

// Records every call; key waits type the keys it holds, then give up by advancing time.
class RecordingHost : public pc::Host {
 public:
  struct Wait {
    pc::MachineTime from, until;
  };
  std::vector<Wait> waits;
  std::vector<pc::MachineTime> key_waits;
  std::vector<pc::Key> keys;
  std::size_t samples = 0;
  bool audio_wanted = false;
  std::string out;

  void wait(pc::Machine& machine, pc::MachineTime until) override {
    waits.push_back({machine.now(), until});
  }
  void key_wait(pc::Machine& machine) override {
    key_waits.push_back(machine.now());
    if (!keys.empty()) {
      machine.type(keys.front());
      keys.erase(keys.begin());
    }
    // Returning with nothing done: the machine moves on to its next event by itself.
  }
  bool wants_audio() const override { return audio_wanted; }
  void audio(const std::int16_t*, std::size_t count) override { samples += count; }
  void stdout_text(const char* text) override { out += text; }
  [[noreturn]] void exit(int status) override { throw Exited{status}; }
};

TEST(Host, WaitsAreAnnouncedBeforeTimeMoves) {
  RecordingHost host;
  pc::Machine machine(host);
  pc::delay(10);
  pc::bios_wait(20000);
  pc::bios_set_video_mode(0x13);
  while ((pc::inportb(0x3DA) & 0x08) == 0) {
  }
  ASSERT_EQ(host.waits.size(), 3u);
  for (const auto& w : host.waits) EXPECT_LT(w.from, w.until);
  EXPECT_EQ((host.waits[0].until - host.waits[0].from).clocks, pc::MachineTime::from_ms(10).clocks);
  EXPECT_EQ(host.waits[1].until, host.waits[1].from + pc::MachineTime::from_ms(20));
  EXPECT_EQ(host.waits[2].until, machine.now());
}

TEST(Host, AKeyWaitThatDoesNothingMovesToTheNextEvent) {
  RecordingHost host;
  pc::Machine machine(host);
  host.keys = {pc::keys::enter};
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
  ASSERT_EQ(host.key_waits.size(), 1u);
  EXPECT_LT((machine.now() - host.key_waits[0]).us(), 20u);  // only the handler's port accesses
  // Nothing more to type: time goes on tick by tick, announced as waits, until a key comes.
  machine.schedule(pc::MachineTime::from_ms(300), [&machine] { machine.type(pc::keys::esc); });
  EXPECT_EQ(pc::bios_read_key(), 0x011B);
  EXPECT_GE(host.key_waits.size(), 6u);
  EXPECT_EQ(host.waits.size(), host.key_waits.size() - 1);
}

TEST(Host, AudioOnlyForAHostThatWantsItAndExitHandsEverythingOver) {
  for (bool wanted : {false, true}) {
    RecordingHost host;
    host.audio_wanted = wanted;
    pc::Machine machine(host);
    pc::sound(300);
    pc::delay(100);
    pc::write_stdout("last words\n");
    try {
      pc::exit_process(5);
    } catch (const Exited& e) {
      EXPECT_EQ(e.status, 5);
    }
    EXPECT_EQ(host.out, "last words\n");
    if (wanted) {
      EXPECT_NEAR(double(host.samples), 0.1 * pc::kFmSampleRate, 5.0);
    } else {
      EXPECT_EQ(host.samples, 0u);
    }
  }
}

TEST(Host, TheCurrentMachineIsTheLastMadeUntilItGoes) {
  RecordingHost host;
  EXPECT_EQ(pc::Machine::current(), nullptr);
  {
    pc::Machine machine(host);
    EXPECT_EQ(pc::Machine::current(), &machine);
  }
  EXPECT_EQ(pc::Machine::current(), nullptr);
}

}  // namespace
