#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/fm_synth.h"
#include "platform/host/sdl/key_map.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Riddle Castle (수수께끼의 성)";
constexpr int kWidth = 320, kHeight = 200, kScreenBytes = kWidth * kHeight;
constexpr auto kFrame = std::chrono::nanoseconds(1000000000 / kFrameHz);
// How often a wait hands freshly made sound to the ring: well inside the ring's margin.
constexpr auto kAudioPeriod = kFrame / 2;
constexpr std::size_t kRingCapacity = 1 << 15;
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
    : options_(options), shown_(kScreenBytes), pixels_(kScreenBytes) {}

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
  // The largest whole multiple of 320 x 240 that leaves a margin of the desktop free.
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = std::clamp(std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240), 1, 6);
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                             240 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr && window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kWidth, kHeight);
  }
  if (texture_ == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // Keys are read as keys: no input method between them and the keyboard.
  SDL_StopTextInput();
  draw();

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
    std::fprintf(stderr, "riddle-castle: no sound device (%s); playing without sound\n",
                 SDL_GetError());
    return true;
  }
  const std::size_t latency = std::min<std::size_t>(have.samples + kMargin, kRingCapacity / 2);
  ring->set_latency(latency, kSlack);
  ring_ = std::move(ring);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlHost::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // the callback is done with the ring
  device_ = 0;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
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
    const bool keyed = frame && pump(machine);
    // Key bytes from the pump are due at once and reach the BIOS here.
    machine.advance_to(std::min(until, std::max(machine.now(), machine_time_at(now))));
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

bool SdlHost::pump(Machine& machine) {
  bool keyed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        std::fflush(stdout);
        throw ProcessExit{0};
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        keyed |= key_event(machine, event.key);
        break;
      case SDL_WINDOWEVENT:
        redraw_ = true;
        break;
      default:
        break;
    }
  }
  return keyed;
}

bool SdlHost::key_event(Machine& machine, const SDL_KeyboardEvent& event) {
  const SDL_Scancode code = event.keysym.scancode;
  const bool down = event.type == SDL_KEYDOWN;
  if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) {
    if (down && (event.keysym.mod & KMOD_ALT)) {
      if (!event.repeat) {
        full_screen_ = !full_screen_;
        SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(full_screen_ ? SDL_DISABLE : SDL_ENABLE);  // the game has no use for it
        redraw_ = true;
      }
      swallowed_enter_ = true;
      return false;
    }
    if (!down && swallowed_enter_) {
      swallowed_enter_ = false;
      return false;
    }
  }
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
      machine.type(Key{0x3A});
      caps_ = caps;
    }
    const bool num = (event.keysym.mod & KMOD_NUM) != 0;
    if (num != num_) {
      machine.type(Key{0x45});
      num_ = num;
    }
  }
  // The desktop's own key repeat arrives as further presses: the keyboard's typematic bytes.
  if (down) {
    machine.key_down(key);
  } else {
    machine.key_up(key);
  }
  return true;
}

void SdlHost::present(const Machine& machine, bool force) {
  const bool blank = machine.video_mode() != 0x13 || !machine.display_on();
  bool changed = force || blank != shown_blank_;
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
  if (!blank) {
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

void SdlHost::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!shown_blank_) {
    // 320 x 200 shown at 4:3, as the monitor stretched it, in the largest such box that fits.
    int w = width, h = width * 3 / 4;
    if (h > height) {
      h = height;
      w = height * 4 / 3;
    }
    const SDL_Rect box{(width - w) / 2, (height - h) / 2, w, h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &box);
  }
  SDL_RenderPresent(renderer_);
  redraw_ = false;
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

int run_sdl(std::function<void()> entry) {
  SdlHost host;
  std::string error;
  if (!host.open(error)) {
    std::fprintf(stderr, "riddle-castle: %s; riddle-castle-headless plays the game without one\n",
                 error.c_str());
    return 2;
  }
  int status = 0;
  {
    Machine machine(host, MachineOptions{.typematic = false});
    try {
      entry();
    } catch (const ProcessExit& e) {
      status = e.status;
    }
  }
  std::fflush(stdout);
  if (std::getenv("RIDDLE_CASTLE_STATS") != nullptr) {
    const AudioRing* ring = host.ring();
    std::fprintf(stderr,
                 "riddle-castle: %llu frames presented; audio: %llu underruns, %llu samples "
                 "skipped, %llu lost\n",
                 (unsigned long long)host.frames_presented(),
                 (unsigned long long)(ring ? ring->underruns() : 0),
                 (unsigned long long)(ring ? ring->skipped() : 0),
                 (unsigned long long)(ring ? ring->lost() : 0));
  }
  return status;
}

}  // namespace pc
