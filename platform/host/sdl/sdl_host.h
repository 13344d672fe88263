#pragma once
// The real-time host: machine time follows the wall clock, the screen is a window, the keys come
// from the desktop and the sound goes to its sound device.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/realtime_clock.h"
#include "platform/host/sdl/audio_ring.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace pc {

// Plays entry in a window with sound; returns the exit status: the program's, or 2 when there is
// no display to open a window on.
int run_sdl(std::function<void()> entry);

class SdlHost : public Host {
 public:
  struct Options {
    bool audio = true;  // try to open a sound device
  };
  SdlHost() : SdlHost(Options{}) {}
  explicit SdlHost(Options options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window (false, with the reason in error, when there is no display) and, when it
  // can, the sound device (a note on stderr when it cannot). Before the machine is made.
  bool open(std::string& error);

  void wait(Machine& machine, MachineTime until) override;
  void key_wait(Machine& machine) override;
  bool wants_audio() const override { return ring_ != nullptr; }
  void audio(const std::int16_t* samples, std::size_t count) override;
  void stdout_text(const char* text) override;
  [[noreturn]] void exit(int status) override;

  std::uint64_t frames_presented() const { return frames_; }
  const AudioRing* ring() const { return ring_.get(); }
  bool full_screen() const { return full_screen_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Sleeps until the wall clock reaches `until`, or until a key event went to the machine when
  // key_breaks; meanwhile keeps the machine's time, sound and picture up with the wall clock.
  void run_until(Machine& machine, MachineTime until, bool key_breaks);
  void follow_clock(const Machine& machine);
  MachineTime machine_time_at(Clock::time_point t) const;
  Clock::time_point wall_time_of(MachineTime t) const;
  // Hands the desktop's events to the machine; true when a key went to it.
  bool pump(Machine& machine);
  bool key_event(Machine& machine, const SDL_KeyboardEvent& event);
  void present(const Machine& machine, bool force);
  void draw();
  void close();

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint32_t device_ = 0;
  std::unique_ptr<AudioRing> ring_;

  RealtimeClock clock_;
  Clock::time_point next_frame_;
  bool redraw_ = true;  // the window needs the picture again
  bool full_screen_ = false;
  bool swallowed_enter_ = false;  // Alt+Enter's Enter stays with the host
  bool caps_ = false;             // the machine's Caps Lock, as toggled from here
  bool num_ = true;               // its Num Lock: on at power-on
  std::uint64_t frames_ = 0;

  // What the window shows: the visible bytes, the DAC, whether it shows anything.
  std::vector<std::uint8_t> shown_;
  std::uint8_t shown_dac_[768] = {};
  bool shown_blank_ = true;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace pc
