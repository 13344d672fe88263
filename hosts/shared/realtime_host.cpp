#include "hosts/shared/realtime_host.h"

#include <algorithm>

#include "hosts/shared/script.h"
#include "platform/machine.h"

namespace pc {

void RealtimeHost::wait(Machine& machine, MachineTime until) {
  run_until(machine, until, false);
}

void RealtimeHost::key_wait(Machine& machine) {
  // The first call of a new wait for a key shows the screen as the program left it, for a host
  // that tells its page (and the page's tests) of every screen that waits for the player.
  if (key_since_wait_) {
    key_since_wait_ = false;
    if (pace_.show_key_waits) present(machine, true, true);
  }
  // Once a frame while the program waits for a key, not once a timer tick: the ticks up to the
  // next frame run when it comes.
  follow_clock(machine);
  const MachineTime frame = clock_.machine_time_at(next_frame_);
  run_until(machine, std::max(machine.next_event_time(), frame), true);
}

void RealtimeHost::follow_clock(const Machine& machine) {
  const Reading now = clock_now();
  if (!clock_.started()) next_frame_ = now;
  clock_.follow(machine.now(), now);
}

void RealtimeHost::run_until(Machine& machine, MachineTime until, bool key_breaks) {
  follow_clock(machine);
  const Reading deadline = clock_.reading_at(until);
  for (;;) {
    const Reading now = clock_now();
    // The input is read once a frame: a key reaches the BIOS before the next picture, and the
    // wake-ups in between cost no trips to the desktop or the page.
    const bool frame = now + pace_.early >= next_frame_;
    // The machine catches up with the clock; the keys read meanwhile reach the keyboard
    // controller at the time it catches up to, a whole microsecond that a record names exactly.
    const MachineTime target =
        std::min(until, whole_microsecond_at(std::max(machine.now(), clock_.machine_time_at(now))));
    // Input is stamped no later than `until`; when its last microsecond has passed it waits for
    // the next wait.
    input_time_ = whole_microsecond_at(target);
    input_due_ = input_due_ || frame;
    keyed_ = false;
    if (input_due_ && input_time_ <= until) {
      input_due_ = false;
      read_input(machine);
    }
    machine.advance_to(target);
    if (wants_audio()) machine.sync_audio();
    if (frame) {
      present(machine, redraw_);
      next_frame_ += kFrame;
      if (next_frame_ <= now + pace_.early) next_frame_ = now + kFrame;
    }
    if ((keyed_ && key_breaks) || now + pace_.early >= deadline) return;
    Reading wake = std::min(deadline, next_frame_);
    if (wants_audio()) wake = std::min(wake, now + pace_.audio_period);
    sleep_until(wake);
  }
}

void RealtimeHost::keyboard_key(Machine& machine, Key key, bool down, bool repeat,
                                const Locks* locks) {
  if (key == keys::caps_lock || key == keys::num_lock) {
    if (repeat) return;
    bool& lock = key == keys::caps_lock ? machine_locks_.caps : machine_locks_.num;
    if (down) lock = !lock;
  } else if (down && locks != nullptr) {
    if (locks->caps != machine_locks_.caps) {
      send_key(machine, keys::caps_lock, true);
      send_key(machine, keys::caps_lock, false);
    }
    if (locks->num != machine_locks_.num) {
      send_key(machine, keys::num_lock, true);
      send_key(machine, keys::num_lock, false);
    }
    machine_locks_ = *locks;
  }
  send_key(machine, key, down);
}

void RealtimeHost::send_key(Machine& machine, Key key, bool down) {
  if (down) {
    machine.key_down(key, input_time_);
    key_since_wait_ = true;
  } else {
    machine.key_up(key, input_time_);
  }
  keyed_ = true;
  key_sent(key, down, input_time_);
}

bool RealtimeHost::present(const Machine& machine, bool force, bool key_wait) {
  if (!screen_.update(machine) && !force) return false;
  screen_.render(machine);
  redraw_ = false;
  show(machine, screen_, key_wait);
  ++frames_;
  return true;
}

}  // namespace pc
