#pragma once
// The browser host: the machine compiled to WebAssembly and run in a page. Machine time follows
// the page's clock (the real-time loop of hosts/shared/realtime_host.h); a wait sleeps in the
// browser (ASYNCIFY), and while it sleeps the page's own code runs: it queues keys, which the
// host pulls once a frame, and it plays the sound from its ring. The page's side is page.js; the
// host reaches it only through the calls in web_host.cpp.
#include <cstdint>
#include <functional>
#include <vector>

#include "hosts/shared/realtime_host.h"

namespace pc {

// Plays entry in the page and tells the page the exit status when it ends; returns the status.
int run_web(std::function<void()> entry);

class WebHost : public RealtimeHost {
 public:
  WebHost();

  bool wants_audio() const override { return true; }
  void audio(const std::int16_t* samples, std::size_t count) override;
  void stdout_text(const char* text) override;
  [[noreturn]] void exit(int status) override;

  // Draws the screen as it is now when it changed: the program's last screen once it has ended.
  void show_last_screen(const Machine& machine);

 private:
  // The real-time loop's input, picture and sleep.
  Reading clock_now() const override;
  void sleep_until(Reading wake) override;
  void read_input(Machine& machine) override;
  void show(const Machine& machine, const ScreenPicture& screen, bool key_wait) override;
  // Each key that went to the machine goes to the page's record of the session too.
  void key_sent(Key key, bool down, MachineTime at) override;

  std::vector<std::uint8_t> rgba_;
};

}  // namespace pc
