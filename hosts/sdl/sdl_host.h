#pragma once
#include "platform/requires_cxx20.h"
// The window host: machine time follows the wall clock (the real-time loop of
// hosts/shared/realtime_host.h), the screen is a window, the keys come from the desktop and the
// sound goes to its sound device. A program hands its entry to run_sdl; SdlHost is for a host of
// its own making.
//
// The machine's Caps Lock and Num Lock follow the desktop's: at a key press where they differ,
// the window first types the lock key to the machine. So the program starts with Num Lock as
// the desktop has it (not on, as the BIOS's power-on state would have it) from its first key.
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/audio_ring.h"
#include "hosts/sdl/window_state.h"
#include "hosts/shared/realtime_host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_KeyboardEvent;

namespace pc {

class SessionRecord;
class SessionReplay;

// What a program says and returns when it has no display to open its window on.
struct NoDisplay {
  std::string advice = {};  // after the reason, e.g. which program plays without a display
  int status = 2;
};

// Plays entry in a window with sound under the window options of argv (see window_options.h);
// returns the exit status: the program's, 0 after --help or --version, 2 for a bad option, and
// no_display.status (after one line on standard error) when there is no display to open a
// window on.
int run_sdl(int argc, const char* const* argv, std::function<void()> entry,
            const NoDisplay& no_display = {});

// The window host itself: made with its options, opened, then given to a Machine.
class SdlHost : public RealtimeHost {
 public:
  struct Options {
    bool audio = true;                               // try to open a sound device
    std::optional<bool> full_screen = std::nullopt;  // else as kept
    int scale = 0;  // the window 320 x 240 times this; 0: as kept, or fitted
    std::optional<bool> integer_scale = std::nullopt;
    std::string state_path = {};  // where the window's state is kept between runs; empty: nowhere
    std::string program = "riddle-castle";  // for its notes on standard error
    // Where screenshots go when the desktop has no pictures directory: where the player started
    // the program (it may have moved into its data since); empty: the current directory.
    std::string start_directory = {};
  };
  SdlHost() : SdlHost(Options{}) {}
  explicit SdlHost(Options options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window (false, with the reason in error, when there is no display) and, when it
  // can, the sound device (a note on stderr when it cannot). Before the machine is made.
  bool open(std::string& error);

  void key_wait(Machine& machine) override;
  bool wants_audio() const override { return ring_ != nullptr; }
  void audio(const std::int16_t* samples, std::size_t count) override;
  void stdout_text(const char* text) override;
  // Hardware events go to trace_sink when one is set (before the machine is made).
  std::function<void(const TraceEvent&)> trace_sink;
  bool wants_trace() const override { return bool(trace_sink); }
  void trace(const TraceEvent& event) override { trace_sink(event); }
  [[noreturn]] void exit(int status) override;

  // Every key the machine gets, and the window's closing, go into the record too.
  void record_to(SessionRecord* record) { record_ = record; }
  // The keys come from the replay instead of the keyboard (closing the window still ends it);
  // null hands the keyboard back.
  void replay_from(SessionReplay* replay) { replay_ = replay; }

  // After the program ended: when it left text that it wrote, the window shows it as the PC did
  // until a key, a click, closing the window or 10 seconds.
  void show_end_screen(const Machine& machine);

  const AudioRing* ring() const { return ring_.get(); }
  bool full_screen() const { return full_screen_; }
  bool integer_scale() const { return state_.integer_scale; }
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The window's size (x and y 0) and the picture's place in it, in the renderer's pixels.
  Box window_box() const;
  Box picture_box() const;
  // The window as it would be kept now.
  WindowState window_state() const;

 private:
  // The real-time loop's input, picture and sleep.
  Reading clock_now() const override;
  void sleep_until(Reading wake) override;
  void read_input(Machine& machine) override;
  void show(const Machine& machine, const ScreenPicture& screen, bool key_wait) override;
  void key_sent(Key key, bool down, MachineTime at) override;

  // The steps of open.
  bool init_video(std::string& error);
  // The window's size and where it opens.
  void choose_geometry(int& x, int& y);
  bool create_window(int x, int y, std::string& error);
  void open_audio();

  void key_event(Machine& machine, const SDL_KeyboardEvent& event);
  // A key the host keeps for itself (Alt+Enter, Ctrl+F12); true when it was one.
  bool host_key(const Machine& machine, const SDL_KeyboardEvent& event);
  void set_full_screen(bool on);
  void keep_windowed_geometry();
  // Grows a window too small for the text screen's 640 x 400 while it shows, and puts the
  // player's size back after.
  void fit_text_screen(bool text);
  void screenshot(const Machine& machine);
  void draw();
  void close();

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;       // the 256-colour screen
  SDL_Texture* text_texture_ = nullptr;  // the text screen
  std::uint32_t device_ = 0;
  std::unique_ptr<AudioRing> ring_;

  bool full_screen_ = false;
  std::bitset<512> held_by_host_;  // keys pressed as host keys: their releases stay here too
  SessionRecord* record_ = nullptr;
  SessionReplay* replay_ = nullptr;
  bool closing_ = false;  // the window was closed: the program ends
  WindowState kept_;      // as read at the start
  WindowState state_;     // as it is: the windowed geometry while in full screen
  // The player's window size while the window is grown for the text screen.
  std::optional<std::pair<int, int>> size_before_text_;

  ScreenPicture::Shows shown_ = ScreenPicture::Shows::nothing;  // what the window shows
  std::vector<std::uint32_t> pixels_;                           // the texture's, ARGB
};

}  // namespace pc
