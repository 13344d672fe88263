#pragma once
#include "platform/requires_cxx20.h"
// What every real-time host shares: the one loop that keeps the machine up with the host's wall
// clock while the program waits. It catches machine time up with the clock, reads the host's
// input once a frame and stamps its keys with the machine time they reach the keyboard
// controller at, keeps the machine's Caps Lock and Num Lock with the host's, hands the sound on,
// and shows the screen at the frame's cadence when it changed. A host supplies only its input,
// its picture, its sound (Host::audio) and its sleep.
#include <cstdint>

#include "hosts/shared/realtime_clock.h"
#include "hosts/shared/screen_picture.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace pc {

// The host half that every real-time host shares; a host derives from it and supplies its I/O.
class RealtimeHost : public Host {
 public:
  using Reading = RealtimeClock::Reading;
  // The frame's cadence: the VGA's vertical retrace.
  static constexpr Reading kFrame = Reading(1000000000 / kFrameHz);

  // Sleeps until the clock reaches `until`, keeping the machine, the sound and the picture up
  // with it.
  void wait(Machine& machine, MachineTime until) override;
  // Sleeps until the machine's next timed event or the next frame, whichever is later (the
  // events before it run as the clock passes them), or until a key went to the machine.
  void key_wait(Machine& machine) override;

  // Pictures shown so far.
  std::uint64_t frames_presented() const { return frames_; }

 protected:
  struct Pace {
    // How often a wait hands freshly made sound on, when the host takes audio.
    Reading audio_period = kFrame;
    // A wake-up this close before its time counts as on time (a timer that fires early).
    Reading early = Reading(0);
    // Show the screen at the start of each wait for a key, changed or not, saying so.
    bool show_key_waits = false;
  };
  explicit RealtimeHost(Pace pace) : pace_(pace) {}

  // The host's clock: a steady reading from any origin, and a sleep until a reading of it.
  virtual Reading clock_now() const = 0;
  virtual void sleep_until(Reading wake) = 0;
  // The host's input, once a frame: hands what arrived to the machine, keys through
  // keyboard_key, anything else stamped with input_time().
  virtual void read_input(Machine& machine) = 0;
  // The host's picture: shows `screen`, rendered; `key_wait` when the program starts to wait
  // for a key (with Pace::show_key_waits).
  virtual void show(const Machine& machine, const ScreenPicture& screen, bool key_wait) = 0;
  // Each key that went to the machine, at the time it reached it (for a host that records).
  virtual void key_sent(Key key, bool down, MachineTime at) {
    (void)key;
    (void)down;
    (void)at;
  }

  // The host's Caps Lock and Num Lock.
  struct Locks {
    bool caps = false, num = false;
  };
  // A key of the host's keyboard, pressed or released, at input_time(). `repeat`: the host's own
  // repeat of a held key, which reaches the machine as the keyboard's typematic bytes (but not
  // for a lock key). With the host's `locks`, when it knows them, the machine's locks follow
  // them first: they may have changed while another window had the keyboard.
  void keyboard_key(Machine& machine, Key key, bool down, bool repeat, const Locks* locks);
  // The machine time the input read now reaches the machine at: a whole microsecond, which a
  // record names exactly.
  MachineTime input_time() const { return input_time_; }
  // Shows the screen at the next frame even when it did not change (the window was uncovered).
  void redraw() { redraw_ = true; }
  // Shows the screen now when it changed, or with force; true when it was shown.
  bool present(const Machine& machine, bool force, bool key_wait = false);

 private:
  // Sleeps until the clock reaches `until`, or until a key went to the machine when key_breaks.
  void run_until(Machine& machine, MachineTime until, bool key_breaks);
  void follow_clock(const Machine& machine);
  void send_key(Machine& machine, Key key, bool down);

  const Pace pace_;
  RealtimeClock clock_;
  Reading next_frame_{};
  MachineTime input_time_;
  bool input_due_ = false;      // the input is to be read at the next chance
  bool keyed_ = false;          // a key went to the machine in this reading of the input
  bool key_since_wait_ = true;  // a key was pressed since the last wait for a key began
  bool redraw_ = true;          // the screen is to be shown even when unchanged
  // The machine's locks, as toggled from here: Num Lock is on at power-on.
  Locks machine_locks_{.caps = false, .num = true};
  ScreenPicture screen_;
  std::uint64_t frames_ = 0;
};

}  // namespace pc
