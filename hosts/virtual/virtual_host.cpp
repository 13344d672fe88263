/*
 * Gives a waiting program its keys and passes on or stores what the machine puts out. A key wait
 * first uses up the queued actions, then jumps machine time to the next scheduled one, and throws
 * NoKeysLeft when neither can help. Sound, text and trace events go to a sink if one is set and
 * are otherwise kept in memory, so a sink leaves the matching accessor without them.
 */
#include "hosts/virtual/virtual_host.h"

#include <cstdio>

#include "platform/machine.h"
#include "platform/process.h"

namespace pc {

void VirtualHost::type_on_key_wait(Key key) {
  on_key_wait([key](Machine& machine) {
    machine.type(key);
    return true;
  });
}

void VirtualHost::schedule_key(Machine& machine, MachineTime t, Key key) {
  schedule_input(machine, t, [&machine, key] { machine.type(key); });
}

void VirtualHost::schedule_input(Machine& machine, MachineTime t, std::function<void()> input) {
  ++timed_keys_;
  machine.schedule(t, [this, input = std::move(input)] {
    // Counted down before the input runs, so that an input that throws or schedules more leaves
    // the count right. The lambda holds this, so the host must outlive the scheduled action.
    --timed_keys_;
    input();
  });
}

void VirtualHost::key_wait(Machine& machine) {
  while (!waits_.empty()) {
    auto action = std::move(waits_.front());
    // Taken off the queue before it runs, so an action may itself queue more; if it returns false,
    // those can still run at this wait.
    waits_.pop_front();
    if (action(machine)) return;
  }
  const bool go_on = only_timed_keys_wait ? timed_keys_ > 0
                                          : machine.has_scheduled() &&
                                                machine.next_scheduled_time() <= key_wait_horizon;
  if (go_on) {
    // Makes one jump and returns even if no key was typed: with a shot at 500 ms and a key at 800
    // ms, the first call reaches only the shot.
    machine.advance_to(machine.next_scheduled_time());
    return;
  }
  throw NoKeysLeft{machine.now()};
}

void VirtualHost::audio(const std::int16_t* samples, std::size_t count) {
  if (audio_sink) {
    audio_sink(samples, count);
  } else {
    samples_.insert(samples_.end(), samples, samples + count);
  }
}

void VirtualHost::stdout_text(const char* text) {
  if (stdout_sink) {
    stdout_sink(text);
  } else {
    stdout_ += text;
  }
}

void VirtualHost::exit(int status) {
  throw ProcessExit{status};
}

void VirtualHost::trace(const TraceEvent& event) {
  if (trace_sink) {
    trace_sink(event);
  } else {
    trace_.push_back(event);
  }
}

std::string format_trace(const TraceEvent& event) {
  char line[64];
  // Each kind needs a case here, since line has no initial value to fall back on.
  switch (event.kind) {
    case TraceEvent::Kind::fm:
      std::snprintf(line, sizeof line, "fm 0x%02x 0x%02x", unsigned(event.a), unsigned(event.b));
      break;
    case TraceEvent::Kind::tone:
      std::snprintf(line, sizeof line, "tone %u", unsigned(event.a));
      break;
    case TraceEvent::Kind::tone_off:
      std::snprintf(line, sizeof line, "tone off");
      break;
    case TraceEvent::Kind::mode:
      std::snprintf(line, sizeof line, "mode 0x%02x", unsigned(event.a));
      break;
    case TraceEvent::Kind::pit0:
      std::snprintf(line, sizeof line, "pit0 %u", unsigned(event.a));
      break;
    case TraceEvent::Kind::exit:
      std::snprintf(line, sizeof line, "exit %d", int(event.a));
      break;
  }
  return line;
}

}  // namespace pc
