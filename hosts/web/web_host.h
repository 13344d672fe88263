#pragma once
// The browser host: the machine compiled to WebAssembly and run in a page. Machine time follows
// the page's clock; a wait sleeps in the browser (ASYNCIFY), and while it sleeps the page's own
// code runs: it queues keys, which the host pulls once a frame, and it plays the sound from its
// ring. The page's side is page.js; the host reaches it only through the calls in web_host.cpp.
#include <cstdint>
#include <functional>
#include <vector>

#include "hosts/shared/realtime_clock.h"
#include "platform/host.h"

namespace pc {

// Plays entry in the page and tells the page the exit status when it ends; returns the status.
int run_web(std::function<void()> entry);

class WebHost : public Host {
 public:
  WebHost();

  void wait(Machine& machine, MachineTime until) override;
  void key_wait(Machine& machine) override;
  bool wants_audio() const override { return true; }
  void audio(const std::int16_t* samples, std::size_t count) override;
  void stdout_text(const char* text) override;
  [[noreturn]] void exit(int status) override;

  // Draws the screen as it is now when it changed: the program's last screen once it has ended.
  void show(const Machine& machine);

 private:
  // Sleeps until the page's clock reaches `until`, or until a key went to the machine when
  // key_breaks; meanwhile keeps the machine's time, sound and picture up with the clock.
  void run_until(Machine& machine, MachineTime until, bool key_breaks);
  void follow_clock(const Machine& machine);
  // Hands the page's queued keys to the machine; true when one went to it.
  bool pull_keys(Machine& machine);
  // Draws the screen on the page's canvas when it differs from what the canvas shows; at a new
  // wait for a key always, and the page is told that the program waits.
  void present(const Machine& machine, bool key_wait);
  // True when what the screen shows may differ from what was last drawn.
  bool screen_changed(const Machine& machine);

  RealtimeClock clock_;
  double next_frame_ms_ = 0;  // on the page's clock
  bool key_since_wait_ = true;
  bool caps_ = false;  // the machine's Caps Lock, as toggled from here
  bool num_ = true;    // its Num Lock: on at power-on
  // What the last picture drawn came from, and the picture.
  bool drawn_ = false;
  std::uint8_t source_mode_ = 0;
  bool source_on_ = false;
  std::uint8_t source_dac_[768] = {};
  std::vector<std::uint8_t> source_, rgb_, rgba_;
};

}  // namespace pc
