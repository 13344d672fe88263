#pragma once
// The virtual host: machine time jumps, waits cost no wall time, everything is deterministic.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

namespace pc {

// Thrown by the virtual host when the program waits for a key and nothing is left to give it.
struct NoKeysLeft {
  MachineTime time;
};

class VirtualHost : public Host {
 public:
  struct Options {
    bool audio = false;  // take (and so make the machine synthesise) audio
    bool trace = false;  // record hardware events
  };
  VirtualHost() : VirtualHost(Options{}) {}
  explicit VirtualHost(Options options) : options_(options) {}

  // Actions for the key waits to come, in order: each runs at a key wait with an empty buffer;
  // one that returns true (it typed a key) ends that wait, one that returns false lets the next
  // one run at the same wait.
  void on_key_wait(std::function<bool(Machine&)> action) { waits_.push_back(std::move(action)); }
  void type_on_key_wait(Key key);
  std::size_t key_waits_left() const { return waits_.size(); }
  // Types key when machine time reaches t. With only_timed_keys_wait set, a key wait that has
  // nothing left to give goes on (jumping to the next timed action) only while such keys remain;
  // otherwise any timed action keeps it going.
  void schedule_key(Machine& machine, MachineTime t, Key key);
  // Any input at t (a press, a release, the window's closing); counted as a timed key.
  void schedule_input(Machine& machine, MachineTime t, std::function<void()> input);
  bool only_timed_keys_wait = false;
  // Without only_timed_keys_wait, key waits jump to timed actions only up to this machine time,
  // so that an action that reschedules itself forever cannot hang a wait for a key.
  MachineTime key_wait_horizon = MachineTime::from_ms(3600 * 1000);

  // Where standard output and audio go (by default: kept in stdout_text() and samples()).
  std::function<void(const char*)> stdout_sink;
  std::function<void(const std::int16_t*, std::size_t)> audio_sink;
  std::function<void(const TraceEvent&)> trace_sink;

  const std::string& stdout_text() const { return stdout_; }
  const std::vector<std::int16_t>& samples() const { return samples_; }
  const std::vector<TraceEvent>& trace_events() const { return trace_; }

  void key_wait(Machine& machine) override;
  bool wants_audio() const override { return options_.audio; }
  void audio(const std::int16_t* samples, std::size_t count) override;
  void stdout_text(const char* text) override;
  [[noreturn]] void exit(int status) override;
  bool wants_trace() const override { return options_.trace; }
  void trace(const TraceEvent& event) override;

 private:
  Options options_;
  std::deque<std::function<bool(Machine&)>> waits_;
  std::size_t timed_keys_ = 0;
  std::string stdout_;
  std::vector<std::int16_t> samples_;
  std::vector<TraceEvent> trace_;
};

// "fm 0xa0 0xb2", "tone 440", "tone off", "mode 0x13", "pit0 65536", "exit 1".
std::string format_trace(const TraceEvent& event);

}  // namespace pc
