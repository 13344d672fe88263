#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Riddle Castle (수수께끼의 성)";
constexpr int kWidth = 320, kHeight = 200;
constexpr int kTextWidth = kTextColumns * 8, kTextHeight = kTextRows * 16;
// The window's smallest size, and the unit of its sizes: the picture at 4:3.
constexpr int kUnitWidth = 320, kUnitHeight = 240;
// How often a wait hands freshly made sound to the ring: well inside the ring's margin.
constexpr RealtimeClock::Reading kAudioPeriod = RealtimeHost::kFrame / 2;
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

// A kept position only while it still shows the window's middle on some display.
SDL_Point window_position(const WindowState& state) {
  SDL_Point at{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED)};
  if (!state.x || !state.y) return at;
  const SDL_Point middle{*state.x + state.width / 2, *state.y + state.height / 2};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) {
      at = SDL_Point{*state.x, *state.y};
    }
  }
  return at;
}

}  // namespace

SdlHost::SdlHost(Options options)
    : RealtimeHost(Pace{.audio_period = kAudioPeriod}), options_(options) {}

SdlHost::~SdlHost() {
  close();
}

bool SdlHost::open(std::string& error) {
  if (!init_video(error)) return false;
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  choose_geometry();
  if (!create_window(error)) {
    close();
    return false;
  }
  draw();
  keep_windowed_geometry();
  if (options_.audio) open_audio();
  return true;
}

bool SdlHost::init_video(std::string& error) {
  // A desktop or the console; SDL's window-less drivers only when asked for by name.
  const bool named = has_env("SDL_VIDEODRIVER");
  if (!named) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
  int failed;
  {
    QuietStderr quiet;
    failed = SDL_Init(SDL_INIT_VIDEO);
  }
  if (failed == 0) return true;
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

void SdlHost::choose_geometry() {
  kept_ = load_window_state(options_.state_path);
  state_ = kept_;
  state_.full_screen = options_.full_screen.value_or(kept_.full_screen);
  state_.integer_scale = options_.integer_scale.value_or(kept_.integer_scale);
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  int scale = options_.scale;
  if (scale == 0 && state_.width == 0) {
    // The largest whole multiple of 320 x 240 that leaves a margin of the desktop free.
    scale =
        std::clamp(std::min(usable.w * 9 / 10 / kUnitWidth, usable.h * 9 / 10 / kUnitHeight), 1, 6);
  }
  if (scale > 0) {
    state_.width = kUnitWidth * scale;
    state_.height = kUnitHeight * scale;
  }
}

bool SdlHost::create_window(std::string& error) {
  const SDL_Point at = window_position(state_);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (state_.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, at.x, at.y, state_.width, state_.height, flags);
  if (window_ != nullptr) renderer_ = create_window_renderer(window_);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kWidth, kHeight);
    text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, kTextWidth, kTextHeight);
  }
  if (texture_ == nullptr || text_texture_ == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return false;
  }
  full_screen_ = state_.full_screen;
  if (full_screen_) SDL_ShowCursor(SDL_DISABLE);  // the game has no use for it
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(text_texture_, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window_, kUnitWidth, kUnitHeight);
  apply_window_icon(window_);
  // Keys are read as keys: no input method between them and the keyboard.
  SDL_StopTextInput();
  return true;
}

void SdlHost::open_audio() {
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
    return;
  }
  const std::size_t latency = std::min<std::size_t>(have.samples + kMargin, kRingCapacity / 2);
  ring->set_latency(latency, kSlack);
  ring_ = std::move(ring);
  SDL_PauseAudioDevice(device_, 0);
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

RealtimeClock::Reading SdlHost::clock_now() const {
  return Clock::now().time_since_epoch();
}

void SdlHost::sleep_until(Reading wake) {
  std::this_thread::sleep_until(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(wake)));
}

void SdlHost::key_wait(Machine& machine) {
  Key key;
  if (replay_ != nullptr && replay_->next_key(key)) {
    machine.type(key);
    return;
  }
  RealtimeHost::key_wait(machine);
}

void SdlHost::read_input(Machine& machine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // The program ends when the machine gets there, as a replay of the record ends it.
        if (!closing_) {
          closing_ = true;
          if (record_ != nullptr) record_->close_window(input_time());
          machine.schedule(input_time(), end_as_window_closed);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        key_event(machine, event.key);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MOVED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          keep_windowed_geometry();
        }
        redraw();
        break;
      default:
        break;
    }
  }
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
  redraw();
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

void SdlHost::key_event(Machine& machine, const SDL_KeyboardEvent& event) {
  if (host_key(machine, event)) return;
  if (replay_ != nullptr) return;  // the keys come from the record
  Key key;
  if (!key_for_scancode(event.keysym.scancode, key)) return;
  const Locks locks{.caps = (event.keysym.mod & KMOD_CAPS) != 0,
                    .num = (event.keysym.mod & KMOD_NUM) != 0};
  keyboard_key(machine, key, event.type == SDL_KEYDOWN, event.repeat != 0, &locks);
}

void SdlHost::key_sent(Key key, bool down, MachineTime at) {
  if (record_ != nullptr) record_->key(at, key, down);
}

void SdlHost::show(const Machine&, const ScreenPicture& screen, bool) {
  shown_ = screen.shows();
  if (shown_ != ScreenPicture::Shows::nothing) {
    const std::size_t count = std::size_t(screen.width()) * std::size_t(screen.height());
    pixels_.resize(count);
    const std::uint8_t* rgb = screen.rgb();
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
      pixels_[i] = 0xFF000000u | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
    }
    SDL_Texture* texture = shown_ == ScreenPicture::Shows::text ? text_texture_ : texture_;
    SDL_UpdateTexture(texture, nullptr, pixels_.data(), screen.width() * 4);
  }
  draw();
}

void SdlHost::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_ != ScreenPicture::Shows::nothing) {
    const SDL_Rect box = picture_box(width, height, state_.integer_scale);
    SDL_RenderCopy(renderer_, shown_ == ScreenPicture::Shows::text ? text_texture_ : texture_,
                   nullptr, &box);
  }
  SDL_RenderPresent(renderer_);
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

namespace {

// The --record and --replay of the window options, for the host; false (said) when one cannot
// be used.
bool connect_session(const WindowOptions& window, const std::string& program, SdlHost& host,
                     SessionRecord& record, SessionReplay& replay) {
  if (!window.record.empty()) {
    if (!record.open(window.record)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", program.c_str(), window.record.c_str(),
                   std::strerror(errno));
      return false;
    }
    host.record_to(&record);
  }
  if (!window.replay.empty()) {
    std::string error;
    if (!replay.load(window.replay, error)) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
      return false;
    }
    host.replay_from(&replay);
  }
  return true;
}

// Plays entry on a machine of the host's; the program's exit status.
int play(SdlHost& host, const SessionReplay* replay, const std::function<void()>& entry) {
  int status = 0;
  Machine machine(host, MachineOptions{.typematic = false});
  if (replay != nullptr) replay->schedule(machine);
  try {
    entry();
  } catch (const ProcessExit& e) {
    status = e.status;
  }
  std::fflush(stdout);
  host.show_end_screen(machine);
  return status;
}

// RIDDLE_CASTLE_STATS=1: the frames presented and the sound's troubles.
void say_stats(const std::string& program, const SdlHost& host) {
  if (std::getenv("RIDDLE_CASTLE_STATS") == nullptr) return;
  const AudioRing* ring = host.ring();
  std::fprintf(stderr,
               "%s: %llu frames presented; audio: %llu underruns, %llu samples "
               "skipped, %llu lost\n",
               program.c_str(), (unsigned long long)host.frames_presented(),
               (unsigned long long)(ring ? ring->underruns() : 0),
               (unsigned long long)(ring ? ring->skipped() : 0),
               (unsigned long long)(ring ? ring->lost() : 0));
}

}  // namespace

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
  SessionReplay replay;
  if (!connect_session(window, program, host, record, replay)) return 2;
  std::string error;
  if (!host.open(error)) {
    std::fprintf(stderr, "%s: %s; riddle-castle-headless plays the game without one\n",
                 program.c_str(), error.c_str());
    return 2;
  }
  const int status = play(host, window.replay.empty() ? nullptr : &replay, entry);
  std::fflush(stdout);
  if (!record.finish()) {
    std::fprintf(stderr, "%s: the record %s is incomplete\n", program.c_str(),
                 window.record.c_str());
  }
  say_stats(program, host);
  return status;
}

}  // namespace pc
