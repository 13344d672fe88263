#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hosts/sdl/key_map.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/session_replay.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_options.h"
#include "hosts/sdl/window_renderer.h"
#include "hosts/shared/script.h"
#include "hosts/shared/session_record.h"
#include "platform/fm_synth.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Riddle Castle (수수께끼의 성)";
constexpr int kWidth = 320, kHeight = 200, kScreenBytes = kWidth * kHeight;
constexpr int kTextWidth = kTextColumns * 8, kTextHeight = kTextRows * 16;
constexpr auto kFrame = std::chrono::nanoseconds(1000000000 / kFrameHz);
// How often a wait hands freshly made sound to the ring: well inside the ring's margin.
constexpr auto kAudioPeriod = kFrame / 2;
constexpr std::size_t kRingCapacity = 1 << 15;
// How long the text screen a program left stays up when nobody presses a key.
constexpr auto kEndScreenTime = 10s;
constexpr int kDeviceSamples = 512;
// The fill the ring keeps beyond one device buffer (room for a push period, the scheduler's
// jitter and a slow present of the picture), and how far above it may grow before the consumer
// skips back: 512 + 896 samples at 49716 Hz are 28.3 ms, at most 512 + 896 + 320 are 34.8 ms.
constexpr std::size_t kMargin = 896, kSlack = 320;

// Holds back what the system's libraries print while SDL probes for a desktop and a sound
// device; SDL_GetError keeps the reason that counts.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

bool has_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

void play_ring(void* ring, Uint8* stream, int bytes) {
  static_cast<AudioRing*>(ring)->play(reinterpret_cast<std::int16_t*>(stream),
                                      std::size_t(bytes) / sizeof(std::int16_t));
}

}  // namespace

SdlHost::SdlHost(Options options)
    : options_(options),
      shown_(kScreenBytes),
      pixels_(kScreenBytes),
      text_pixels_(std::size_t(kTextWidth) * kTextHeight) {}

SdlHost::~SdlHost() {
  close();
}

bool SdlHost::open(std::string& error) {
  // A desktop or the console; SDL's window-less drivers only when asked for by name.
  const bool named = has_env("SDL_VIDEODRIVER");
  if (!named) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
  int failed;
  {
    QuietStderr quiet;
    failed = SDL_Init(SDL_INIT_VIDEO);
  }
  if (failed != 0) {
    error = "no display to open a window on (";
    if (named || has_env("WAYLAND_DISPLAY")) {
      error += SDL_GetError();
    } else if (has_env("DISPLAY")) {
      error += std::string("cannot reach DISPLAY=") + std::getenv("DISPLAY");
    } else {
      error += "DISPLAY and WAYLAND_DISPLAY are not set";
    }
    error += ")";
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  kept_ = load_window_state(options_.state_path);
  state_ = kept_;
  state_.full_screen = options_.full_screen.value_or(kept_.full_screen);
  state_.integer_scale = options_.integer_scale.value_or(kept_.integer_scale);
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  if (options_.scale > 0) {
    state_.width = 320 * options_.scale;
    state_.height = 240 * options_.scale;
  } else if (state_.width == 0) {
    // The largest whole multiple of 320 x 240 that leaves a margin of the desktop free.
    const int scale = std::clamp(std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240), 1, 6);
    state_.width = 320 * scale;
    state_.height = 240 * scale;
  }
  // A kept position only while it still shows the window's middle on some display.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (state_.x && state_.y) {
    const SDL_Point middle{*state_.x + state_.width / 2, *state_.y + state_.height / 2};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) {
        x = *state_.x;
        y = *state_.y;
      }
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (state_.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, x, y, state_.width, state_.height, flags);
  if (window_ != nullptr) renderer_ = create_window_renderer(window_);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kWidth, kHeight);
    text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, kTextWidth, kTextHeight);
  }
  if (texture_ == nullptr || text_texture_ == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    close();
    return false;
  }
  full_screen_ = state_.full_screen;
  if (full_screen_) SDL_ShowCursor(SDL_DISABLE);  // the game has no use for it
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(text_texture_, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window_, 320, 240);
  apply_window_icon(window_);
  // Keys are read as keys: no input method between them and the keyboard.
  SDL_StopTextInput();
  draw();

  keep_windowed_geometry();

  if (!options_.audio) return true;
  SDL_AudioSpec want{}, have{};
  want.freq = int(kFmSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceSamples;
  want.callback = play_ring;
  auto ring = std::make_unique<AudioRing>(kRingCapacity, kDeviceSamples + kMargin, kSlack);
  want.userdata = ring.get();
  // The device takes the mixer's rate and format as they are; SDL converts for the hardware.
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
  }
  if (device_ == 0) {
    std::fprintf(stderr, "%s: no sound device (%s); playing without sound\n",
                 options_.program.c_str(), SDL_GetError());
    return true;
  }
  const std::size_t latency = std::min<std::size_t>(have.samples + kMargin, kRingCapacity / 2);
  ring->set_latency(latency, kSlack);
  ring_ = std::move(ring);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

WindowState SdlHost::window_state() const {
  WindowState s = state_;
  s.full_screen = full_screen_;
  return s;
}

void SdlHost::keep_windowed_geometry() {
  if (window_ == nullptr || full_screen_) return;
  int x = 0, y = 0;
  SDL_GetWindowSize(window_, &state_.width, &state_.height);
  SDL_GetWindowPosition(window_, &x, &y);
  // The desktop places a new window's frame where asked, and reports where its inside is.
  int top = 0, left = 0;
  SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
  state_.x = x - left;
  state_.y = y - top;
}

void SdlHost::close() {
  if (window_ != nullptr) {
    keep_windowed_geometry();
    // Written only when the player changed something, and never a reason to fail.
    const WindowState now = window_state();
    if (now != kept_) save_window_state(options_.state_path, now);
    kept_ = now;
  }
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // the callback is done with the ring
  device_ = 0;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
  text_texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
}

MachineTime SdlHost::machine_time_at(Clock::time_point t) const {
  return clock_.machine_time_at(t.time_since_epoch());
}

SdlHost::Clock::time_point SdlHost::wall_time_of(MachineTime t) const {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(clock_.reading_at(t)));
}

void SdlHost::follow_clock(const Machine& machine) {
  const Clock::time_point now = Clock::now();
  if (!clock_.started()) next_frame_ = now;
  clock_.follow(machine.now(), now.time_since_epoch());
}

void SdlHost::wait(Machine& machine, MachineTime until) {
  run_until(machine, until, false);
}

void SdlHost::key_wait(Machine& machine) {
  Key key;
  if (replay_ != nullptr && replay_->next_key(key)) {
    machine.type(key);
    return;
  }
  run_until(machine, machine.next_event_time(), true);
}

void SdlHost::run_until(Machine& machine, MachineTime until, bool key_breaks) {
  follow_clock(machine);
  const Clock::time_point deadline = wall_time_of(until);
  for (;;) {
    const Clock::time_point now = Clock::now();
    // The desktop's events are read once a frame: a key reaches the BIOS before the next
    // picture, and the wake-ups in between cost no trips to the display server.
    const bool frame = now >= next_frame_;
    // The machine catches up with the wall clock; the keys read meanwhile reach the keyboard
    // controller at the time it catches up to, a whole microsecond that a record names exactly.
    const MachineTime target =
        std::min(until, whole_microsecond_at(std::max(machine.now(), machine_time_at(now))));
    // Events are stamped no later than `until`; when its last microsecond has passed they wait
    // for the next wait.
    const MachineTime at = whole_microsecond_at(target);
    events_due_ = events_due_ || frame;
    const bool keyed = events_due_ && at <= until && pump(machine, at);
    if (at <= until) events_due_ = false;
    machine.advance_to(target);
    if (ring_) machine.sync_audio();
    if (frame) {
      present(machine, redraw_);
      next_frame_ += kFrame;
      if (next_frame_ <= now) next_frame_ = now + kFrame;
    }
    if ((keyed && key_breaks) || now >= deadline) return;
    Clock::time_point wake = std::min(deadline, next_frame_);
    if (ring_) wake = std::min(wake, now + kAudioPeriod);
    std::this_thread::sleep_until(wake);
  }
}

bool SdlHost::pump(Machine& machine, MachineTime at) {
  bool keyed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // The program ends when the machine gets there, as a replay of the record ends it.
        if (!closing_) {
          closing_ = true;
          if (record_ != nullptr) record_->close_window(at);
          machine.schedule(at, end_as_window_closed);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        keyed |= key_event(machine, event.key, at);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MOVED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          keep_windowed_geometry();
        }
        redraw_ = true;
        break;
      default:
        break;
    }
  }
  return keyed;
}

bool SdlHost::host_key(const Machine& machine, const SDL_KeyboardEvent& event) {
  const SDL_Scancode code = event.keysym.scancode;
  if (code < 0 || std::size_t(code) >= held_by_host_.size()) return false;
  if (event.type == SDL_KEYUP) {
    const bool held = held_by_host_[code];
    held_by_host_[code] = false;
    return held;
  }
  if (held_by_host_[code]) return true;  // the desktop's repeat of a host key
  const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
  if (enter && (event.keysym.mod & KMOD_ALT)) {
    set_full_screen(!full_screen_);
  } else if (code == SDL_SCANCODE_F12 && (event.keysym.mod & KMOD_CTRL)) {
    screenshot(machine);  // where DOS programs never look
  } else {
    return false;
  }
  held_by_host_[code] = true;
  return true;
}

void SdlHost::set_full_screen(bool on) {
  keep_windowed_geometry();
  full_screen_ = on;
  SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);  // the game has no use for it
  redraw_ = true;
}

void SdlHost::screenshot(const Machine& machine) {
  const int width = machine.screen_width(), height = machine.screen_height();
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  machine.render_screen(rgb.data());
  const std::string directory = pictures_directory();
  const std::string path = save_screenshot(directory, rgb.data(), width, height);
  if (path.empty()) {
    std::fprintf(stderr, "%s: cannot save a screenshot in %s\n", options_.program.c_str(),
                 directory.c_str());
  } else {
    std::fprintf(stderr, "%s: screenshot saved as %s\n", options_.program.c_str(), path.c_str());
  }
}

void SdlHost::send_key(Machine& machine, Key key, bool down, MachineTime at) {
  if (down) {
    machine.key_down(key, at);
  } else {
    machine.key_up(key, at);
  }
  if (record_ != nullptr) record_->key(at, key, down);
}

bool SdlHost::key_event(Machine& machine, const SDL_KeyboardEvent& event, MachineTime at) {
  if (host_key(machine, event)) return false;
  if (replay_ != nullptr) return false;  // the keys come from the record
  const SDL_Scancode code = event.keysym.scancode;
  const bool down = event.type == SDL_KEYDOWN;
  Key key;
  if (!key_for_scancode(code, key)) return false;
  if (code == SDL_SCANCODE_CAPSLOCK) {
    if (event.repeat) return false;
    if (down) caps_ = !caps_;
  } else if (code == SDL_SCANCODE_NUMLOCKCLEAR) {
    if (event.repeat) return false;
    if (down) num_ = !num_;
  } else if (down) {
    // The desktop's locks may have changed while another window had the keyboard, and its Num
    // Lock need not be the BIOS's at start: the machine's follow them.
    const bool caps = (event.keysym.mod & KMOD_CAPS) != 0;
    if (caps != caps_) {
      send_key(machine, Key{0x3A}, true, at);
      send_key(machine, Key{0x3A}, false, at);
      caps_ = caps;
    }
    const bool num = (event.keysym.mod & KMOD_NUM) != 0;
    if (num != num_) {
      send_key(machine, Key{0x45}, true, at);
      send_key(machine, Key{0x45}, false, at);
      num_ = num;
    }
  }
  // The desktop's own key repeat arrives as further presses: the keyboard's typematic bytes.
  send_key(machine, key, down, at);
  return true;
}

void SdlHost::present(const Machine& machine, bool force) {
  const bool text = machine.text_mode() && machine.display_on();
  const bool blank = !text && (machine.video_mode() != 0x13 || !machine.display_on());
  bool changed = force || blank != shown_blank_ || text != shown_text_;
  if (text &&
      (changed ||
       std::memcmp(shown_characters_, machine.text_characters(), sizeof shown_characters_) != 0 ||
       std::memcmp(shown_dac_, machine.dac(), sizeof shown_dac_) != 0)) {
    changed = true;
    std::memcpy(shown_characters_, machine.text_characters(), sizeof shown_characters_);
    std::memcpy(shown_dac_, machine.dac(), sizeof shown_dac_);
  }
  if (!blank) {
    // The screen begins at the CRT start address and wraps at the end of video memory.
    const std::uint8_t* vram = machine.video_memory();
    const std::uint32_t base = std::uint32_t(machine.start_address()) * 4 % kVideoMemoryBytes;
    const std::size_t first = std::min<std::size_t>(kScreenBytes, kVideoMemoryBytes - base);
    const std::size_t rest = kScreenBytes - first;
    if (changed || std::memcmp(shown_.data(), vram + base, first) != 0 ||
        std::memcmp(shown_.data() + first, vram, rest) != 0 ||
        std::memcmp(shown_dac_, machine.dac(), sizeof shown_dac_) != 0) {
      changed = true;
      std::memcpy(shown_.data(), vram + base, first);
      std::memcpy(shown_.data() + first, vram, rest);
      std::memcpy(shown_dac_, machine.dac(), sizeof shown_dac_);
    }
  }
  if (!changed) return;
  shown_blank_ = blank;
  shown_text_ = text;
  if (text) {
    present_text(machine);
  } else if (!blank) {
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      std::uint32_t c = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        c |= std::uint32_t{dac_to_8bit(shown_dac_[3 * i + k] & 63)} << (16 - 8 * k);
      }
      colours[i] = c;
    }
    for (int i = 0; i < kScreenBytes; ++i) pixels_[i] = colours[shown_[i]];
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kWidth * 4);
  }
  draw();
  ++frames_;
}

void SdlHost::present_text(const Machine& machine) {
  std::vector<std::uint8_t> rgb(std::size_t(kTextWidth) * kTextHeight * 3);
  machine.render_screen(rgb.data());
  for (std::size_t i = 0; i < text_pixels_.size(); ++i) {
    text_pixels_[i] = 0xFF000000u | std::uint32_t(rgb[3 * i]) << 16 |
                      std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  SDL_UpdateTexture(text_texture_, nullptr, text_pixels_.data(), kTextWidth * 4);
}

void SdlHost::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!shown_blank_) {
    const SDL_Rect box = picture_box(width, height, state_.integer_scale);
    SDL_RenderCopy(renderer_, shown_text_ ? text_texture_ : texture_, nullptr, &box);
  }
  SDL_RenderPresent(renderer_);
  redraw_ = false;
}

void SdlHost::show_end_screen(const Machine& machine) {
  if (closing_ || !machine.text_mode() || !machine.text_written() || !machine.display_on()) return;
  present(machine, true);
  const Clock::time_point deadline = Clock::now() + kEndScreenTime;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(std::min<long long>(left.count(), 250))) == 0) continue;
    switch (event.type) {
      case SDL_QUIT:
      case SDL_MOUSEBUTTONDOWN:
        return;
      case SDL_KEYDOWN:
        if (!event.key.repeat) return;  // a key still held from the game repeats
        break;
      case SDL_WINDOWEVENT:
        keep_windowed_geometry();
        draw();
        break;
      default:
        break;
    }
  }
}

void SdlHost::audio(const std::int16_t* samples, std::size_t count) {
  if (ring_) ring_->push(samples, count);
}

void SdlHost::stdout_text(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void SdlHost::exit(int status) {
  std::fflush(stdout);
  // Let the last sound made play out of the ring (it holds a few tens of milliseconds).
  if (ring_ && ring_->available() > 0) std::this_thread::sleep_for(50ms);
  throw ProcessExit{status};
}

int run_sdl(int argc, const char* const* argv, std::function<void()> entry) {
  WindowOptions window;
  if (const int status = parse_window_options(argc, argv, window); status >= 0) return status;
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr);
  if (!window.data.empty() && chdir(window.data.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot enter the data directory %s: %s\n", program.c_str(),
                 window.data.c_str(), std::strerror(errno));
    return 2;
  }
  SdlHost host(SdlHost::Options{.audio = !window.mute,
                                .full_screen = window.full_screen,
                                .scale = window.scale,
                                .integer_scale = window.integer_scale,
                                .state_path = window_state_path(),
                                .program = program});
  SessionRecord record;
  if (!window.record.empty()) {
    if (!record.open(window.record)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", program.c_str(), window.record.c_str(),
                   std::strerror(errno));
      return 2;
    }
    host.record_to(&record);
  }
  SessionReplay replay;
  std::string error;
  if (!window.replay.empty()) {
    if (!replay.load(window.replay, error)) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
      return 2;
    }
    host.replay_from(&replay);
  }
  if (!host.open(error)) {
    std::fprintf(stderr, "%s: %s; riddle-castle-headless plays the game without one\n",
                 program.c_str(), error.c_str());
    return 2;
  }
  int status = 0;
  {
    Machine machine(host, MachineOptions{.typematic = false});
    if (!window.replay.empty()) replay.schedule(machine);
    try {
      entry();
    } catch (const ProcessExit& e) {
      status = e.status;
    }
    std::fflush(stdout);
    host.show_end_screen(machine);
  }
  std::fflush(stdout);
  if (!record.finish()) {
    std::fprintf(stderr, "%s: the record %s is incomplete\n", program.c_str(),
                 window.record.c_str());
  }
  if (std::getenv("RIDDLE_CASTLE_STATS") != nullptr) {
    const AudioRing* ring = host.ring();
    std::fprintf(stderr,
                 "%s: %llu frames presented; audio: %llu underruns, %llu samples "
                 "skipped, %llu lost\n",
                 program.c_str(), (unsigned long long)host.frames_presented(),
                 (unsigned long long)(ring ? ring->underruns() : 0),
                 (unsigned long long)(ring ? ring->skipped() : 0),
                 (unsigned long long)(ring ? ring->lost() : 0));
  }
  return status;
}

}  // namespace pc
