#pragma once
#include "platform/requires_cxx20.h"
// The emulated PC. One Machine holds all of its state; making one makes it the current machine,
// which the free functions of platform/*.h act on; destroying it detaches it and releases its far
// heap and open files. One machine at a time, one thread. A free function called with no
// machine ends the program with a message naming the call (pc::video_memory excepted).
//
// A program of the library needs none of this: a host (platform/host.h) or a runner makes the
// machine and runs the program's entry on it. These are the operations of hosts, runners and
// tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/keyboard.h"
#include "platform/machine_time.h"

namespace pc {

class Host;
struct MachineState;

// How the machine is built.
struct MachineOptions {
  bool fm_card = true;                   // without one, reads of 0x388 return 0xFF
  std::size_t heap_limit = 1024 * 1024;  // bytes the far heap may hand out at once
  // A held key repeats by itself; a host whose desktop already repeats held keys turns it off.
  bool typematic = true;
};

// The machine at power-on: the BIOS's handlers on vectors 8, 9 and 0x1C, text mode 3, the PIT
// at 18.2 Hz, Num Lock on, an empty keyboard buffer and heap, time 0. The host must outlive it.
class Machine {
 public:
  explicit Machine(Host& host, MachineOptions options = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  static Machine* current();  // null when there is none
  Host& host();

  MachineTime now() const;
  // Moves machine time to t (if later), firing timed events and delivering interrupts on the
  // way, in time order. Does not call Host::wait.
  void advance_to(MachineTime t);
  void advance(MachineTime d) { advance_to(now() + d); }
  // Time of the next timed event (timer tick, key byte, typematic repeat, scheduled action).
  MachineTime next_event_time() const;

  // Runs action when machine time reaches t (at once at the next platform call if t is past),
  // whatever the program is doing; equal times run in the order scheduled.
  void schedule(MachineTime t, std::function<void()> action);
  bool has_scheduled() const;
  MachineTime next_scheduled_time() const;  // only meaningful when has_scheduled()

  // Host key events at machine time `at` (no earlier than now): the keyboard controller turns
  // them into scan-code bytes, each raising IRQ 1. A held key repeats (500 ms, then 10.9 a
  // second) until released or until another key is pressed.
  void key_down(Key key, MachineTime at);
  void key_up(Key key, MachineTime at);
  void key_down(Key key) { key_down(key, now()); }
  void key_up(Key key) { key_up(key, now()); }
  // Press and release (with shift around it when key.shift), all at `at`.
  void type(Key key, MachineTime at);
  void type(Key key) { type(key, now()); }

  // The display as the host shows it.
  const std::uint8_t* video_memory() const;  // kVideoMemoryBytes, interleaved planes
  const std::uint8_t* dac() const;           // 256 x (red, green, blue), 0 to 63 each
  std::uint8_t video_mode() const;
  bool display_on() const;
  std::uint16_t start_address() const;  // CRT start address
  // 320 x 200 x (r, g, b) at 8 bits, the 256-colour screen through the DAC; black while the
  // display is off.
  void render_rgb(std::uint8_t* out) const;
  // The screen whatever the mode: 640 x 400 in text mode (80 x 25 characters of 8 x 16 pixels:
  // what the program wrote to standard output since the mode was set), else 320 x 200.
  int screen_width() const;
  int screen_height() const;
  void render_screen(std::uint8_t* out) const;  // screen_width() x screen_height() x (r, g, b)
  // In text mode: the 80 x 25 characters, and whether the program has written any.
  bool text_mode() const;
  const std::uint8_t* text_characters() const;
  bool text_written() const;

  // Far heap control for tests.
  void set_heap_limit(std::size_t bytes);
  void fail_next_alloc();
  std::size_t heap_used() const;

  bool has_fm_card() const;
  // Renders audio up to now and hands it to the host (when the host wants audio).
  void sync_audio();

 private:
  // Tests reach the state through platform/machine/state_for_tests.h.
  friend MachineState& machine_state(Machine& machine);
  std::unique_ptr<MachineState> state_;
};

}  // namespace pc
