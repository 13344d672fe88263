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
#include "hosts/sdl/window_title.h"
#include "hosts/shared/fonts/installed_fonts.h"
#include "hosts/shared/script.h"
#include "hosts/shared/session_record.h"
#include "platform/files.h"
#include "platform/fm_synth.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace pc {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Riddle Castle (수수께끼의 성)";
constexpr int kTextWidth = kTextColumns * kCharWidth, kTextHeight = kTextRows * kCharHeight;
// The window's smallest size, and the unit of its sizes: the picture at 4:3.
constexpr int kUnitWidth = kScreenWidth, kUnitHeight = kDisplayHeight;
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

bool is_modifier(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_MODE;
}

bool has_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

void play_ring(void* ring, Uint8* stream, int bytes) {
  static_cast<AudioRing*>(ring)->play(reinterpret_cast<std::int16_t*>(stream),
                                      std::size_t(bytes) / sizeof(std::int16_t));
}

// The display that shows the middle of the window's kept place, if any.
bool kept_display(const WindowState& state, int& display) {
  if (!state.x || !state.y || state.width <= 0) return false;
  const SDL_Point middle{*state.x + state.width / 2, *state.y + state.height / 2};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) {
      display = d;
      return true;
    }
  }
  return false;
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
  int x = 0, y = 0;
  choose_geometry(x, y);
  if (!create_window(x, y, error)) {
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

void SdlHost::choose_geometry(int& x, int& y) {
  kept_ = load_window_state(options_.state_path);
  state_ = kept_;
  // A size asked for is a window of that size, whatever mode was kept.
  state_.full_screen =
      options_.full_screen.value_or(options_.scale > 0 ? false : kept_.full_screen);
  state_.integer_scale = options_.integer_scale.value_or(kept_.integer_scale);
  if (options_.scale > 0) {
    state_.width = kUnitWidth * options_.scale;
    state_.height = kUnitHeight * options_.scale;
  }
  // The window opens on the display that shows the middle of its kept place, else on the first.
  int display = 0;
  bool placed = kept_display(state_, display);
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(display, &usable);
  if (options_.scale == 0 &&
      (state_.width == 0 || state_.width > usable.w || state_.height > usable.h)) {
    // None kept, or one larger than the display (kept from a larger one, or from --scale): the
    // largest whole multiple of 320 x 240 that leaves a margin of the desktop free, in its middle.
    const int scale =
        std::clamp(std::min(usable.w * 9 / 10 / kUnitWidth, usable.h * 9 / 10 / kUnitHeight), 1, 6);
    state_.width = kUnitWidth * scale;
    state_.height = kUnitHeight * scale;
    placed = false;
  }
  x = y = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  if (placed) {
    // The kept place, moved as little as it takes to bring the window whole onto the display.
    x = std::max(usable.x, std::min(*state_.x, usable.x + usable.w - state_.width));
    y = std::max(usable.y, std::min(*state_.y, usable.y + usable.h - state_.height));
  }
}

bool SdlHost::create_window(int x, int y, std::string& error) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (state_.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, x, y, state_.width, state_.height, flags);
  if (window_ != nullptr) renderer_ = create_window_renderer(window_);
  // After the renderer, which may have made the window anew for OpenGL.
  if (renderer_ != nullptr) set_window_title(window_, kTitle);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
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
  // Grown for the text screen, the window keeps the player's size for the next time.
  if (!size_before_text_) SDL_GetWindowSize(window_, &state_.width, &state_.height);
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
  std::string start = options_.start_directory;
  if (start.empty()) {
    char here[4096];
    start = getcwd(here, sizeof here) != nullptr ? here : ".";
  }
  const std::string directory = pictures_directory(start);
  std::string error;
  const std::string path = save_screenshot(directory, rgb.data(), width, height, error);
  if (path.empty()) {
    std::fprintf(stderr, "%s: cannot save a screenshot in %s: %s\n", options_.program.c_str(),
                 directory.c_str(), error.c_str());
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
  const bool text = screen.shows() == ScreenPicture::Shows::text;
  if (text != (shown_ == ScreenPicture::Shows::text)) fit_text_screen(text);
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

void SdlHost::fit_text_screen(bool text) {
  if (window_ == nullptr) return;
  // The text screen at 4:3.
  constexpr int kTextWindowWidth = kTextWidth, kTextWindowHeight = kTextWidth * 3 / 4;
  if (!text) {
    if (size_before_text_) {
      SDL_SetWindowSize(window_, size_before_text_->first, size_before_text_->second);
      size_before_text_.reset();
    }
    SDL_SetTextureScaleMode(text_texture_, SDL_ScaleModeNearest);
    return;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{0, 0, 0, 0};
  SDL_GetDisplayUsableBounds(display, &usable);
  const bool small = width < kTextWindowWidth || height < kTextWindowHeight;
  if (small && !full_screen_ && usable.w >= kTextWindowWidth && usable.h >= kTextWindowHeight) {
    size_before_text_ = std::pair{width, height};
    const int grown_width = std::max(width, kTextWindowWidth);
    const int grown_height = std::max(height, kTextWindowHeight);
    SDL_SetWindowSize(window_, grown_width, grown_height);
    // Grown to the right and down: kept on the display.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    const int inside_x = std::max(usable.x, std::min(x, usable.x + usable.w - grown_width));
    const int inside_y = std::max(usable.y, std::min(y, usable.y + usable.h - grown_height));
    if (inside_x != x || inside_y != y) SDL_SetWindowPosition(window_, inside_x, inside_y);
  } else if (small) {
    // No room for it: every row blended into the picture rather than every other one dropped.
    SDL_SetTextureScaleMode(text_texture_, SDL_ScaleModeLinear);
  }
  redraw();
}

SdlHost::Box SdlHost::window_box() const {
  Box box;
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &box.width, &box.height);
  return box;
}

SdlHost::Box SdlHost::picture_box() const {
  const Box window = window_box();
  const SDL_Rect r = pc::picture_box(window.width, window.height, state_.integer_scale);
  return Box{r.x, r.y, r.w, r.h};
}

void SdlHost::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_ != ScreenPicture::Shows::nothing) {
    const SDL_Rect box = pc::picture_box(width, height, state_.integer_scale);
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
      case SDL_KEYUP:
        // Ctrl+F12 takes the text screen's shot, Alt+Enter switches full screen; a modifier
        // alone is no key, as for the BIOS, and a key still held from the game repeats.
        if (host_key(machine, event.key)) {
          draw();
        } else if (event.type == SDL_KEYDOWN && !event.key.repeat &&
                   !is_modifier(event.key.keysym.scancode)) {
          return;
        }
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

// The directory the player started the program in (empty when it cannot be known): the player's
// files are named from there, before the program enters its data.
std::string start_directory() {
  char here[4096];
  return getcwd(here, sizeof here) != nullptr ? here : "";
}

// Opens --record's file, named from the start directory; false (said) when it cannot be written.
bool open_record(const WindowOptions& window, const std::string& start, const std::string& program,
                 SessionRecord& record) {
  if (window.record.empty()) return true;
  const std::string path =
      window.record[0] == '/' || start.empty() ? window.record : start + "/" + window.record;
  if (record.open(path)) return true;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", program.c_str(), window.record.c_str(),
               std::strerror(errno));
  return false;
}

// Plays entry on a machine of the host's, with the replay's keys when there is one; the
// program's exit status.
int play(SdlHost& host, SessionReplay* replay, const std::string& program,
         const WindowOptions& window, const std::function<void()>& entry) {
  int status = 0;
  Machine machine(host, MachineOptions{.typematic = false});
  if (replay != nullptr) {
    replay->schedule(machine, [&host, &program, &window] {
      host.replay_from(nullptr);
      std::fprintf(stderr, "%s: the replay of %s is over; the keys are the keyboard's again\n",
                   program.c_str(), window.replay.c_str());
    });
  }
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

int run_sdl(int argc, const char* const* argv, std::function<void()> entry,
            const NoDisplay& no_display) {
  set_installed_fonts_folder(installed_fonts_for_program().c_str());
  WindowOptions window;
  if (const int status = parse_window_options(argc, argv, window); status >= 0) return status;
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr);
  const std::string start = start_directory();
  SessionReplay replay;
  std::string error;
  if (!window.replay.empty() && !replay.load(window.replay, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }
  if (!window.data.empty() && chdir(window.data.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot enter the data directory %s: %s\n", program.c_str(),
                 window.data.c_str(), std::strerror(errno));
    return 2;
  }
  SessionRecord record;
  if (!open_record(window, start, program, record)) return 2;
  SdlHost host(SdlHost::Options{.audio = !window.mute,
                                .full_screen = window.full_screen,
                                .scale = window.scale,
                                .integer_scale = window.integer_scale,
                                .state_path = window_state_path(),
                                .program = program,
                                .start_directory = start});
  if (!window.record.empty()) host.record_to(&record);
  if (!window.replay.empty()) host.replay_from(&replay);
  if (!host.open(error)) {
    std::fprintf(stderr, "%s: %s%s%s\n", program.c_str(), error.c_str(),
                 no_display.advice.empty() ? "" : "; ", no_display.advice.c_str());
    return no_display.status;
  }
  const int status = play(host, window.replay.empty() ? nullptr : &replay, program, window, entry);
  std::fflush(stdout);
  if (!record.finish()) {
    std::fprintf(stderr, "%s: the record %s is incomplete\n", program.c_str(),
                 window.record.c_str());
  }
  say_stats(program, host);
  return status;
}

}  // namespace pc
