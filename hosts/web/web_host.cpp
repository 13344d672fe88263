#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hosts/shared/scan_codes.h"
#include "platform/fm_synth.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace pc {

namespace {

constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;
constexpr double kFrameMs = 1000.0 / kFrameHz;
// How often a wait hands freshly made sound to the page: once a frame, well inside the ring's
// 40 ms. Each wake-up costs the browser more than the work it does, so there is one a frame.
constexpr double kAudioPeriodMs = kFrameMs;
// The browser's timers may fire a little before performance.now() says they are due: a wake-up
// that close counts as on time rather than costing another sleep of a millisecond.
constexpr double kEarlyMs = 1.0;

// The page's side (page.js). None of them calls back into the program.
// clang-format off
EM_JS(void, page_open, (int sample_rate), { Module.page.open(sample_rate); });
// 0 when no key is queued, else 1 for a press or 2 for a release of the position put in code,
// with the page's Caps Lock and Num Lock when it knows them (a key, not a touch button).
constexpr int kPress = 1, kLocksKnown = 4, kCapsOn = 8, kNumOn = 16;
EM_JS(int, page_next_key, (char* code, int size), {
  const key = Module.page.nextKey();
  if (!key) return 0;
  stringToUTF8(key.code, code, size);
  let event = key.down ? 1 : 2;
  if (key.caps !== undefined) event |= 4 | (key.caps ? 8 : 0) | (key.num ? 16 : 0);
  return event;
});
EM_JS(void, page_draw, (const std::uint8_t* rgba, int width, int height, int key_wait), {
  Module.page.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, key_wait != 0);
});
EM_JS(void, page_audio, (const std::int16_t* samples, int count),
      { Module.page.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });
EM_JS(void, page_ended, (int status), { Module.page.ended(status); });
// clang-format on

RealtimeClock::Reading reading(double ms) {
  return RealtimeClock::Reading(std::int64_t(ms * 1e6));
}

double ms_of(RealtimeClock::Reading r) {
  return double(r.count()) / 1e6;
}

}  // namespace

WebHost::WebHost() : source_(kPixels), rgb_(kPixels * 3), rgba_(kPixels * 4, 255) {
  page_open(int(kFmSampleRate));
}

void WebHost::wait(Machine& machine, MachineTime until) {
  run_until(machine, until, false);
}

void WebHost::key_wait(Machine& machine) {
  // The first call of a new wait for a key shows the screen as the program left it, so that the
  // page (and the browser test) sees every screen that waits for the player.
  if (key_since_wait_) {
    key_since_wait_ = false;
    present(machine, true);
  }
  // The page sleeps once a frame while the program waits for a key, not once a timer tick: the
  // ticks up to the next frame run when it comes.
  follow_clock(machine);
  const MachineTime frame = clock_.machine_time_at(reading(next_frame_ms_));
  run_until(machine, std::max(machine.next_event_time(), frame), true);
}

void WebHost::follow_clock(const Machine& machine) {
  const double now = emscripten_get_now();
  if (!clock_.started()) next_frame_ms_ = now;
  clock_.follow(machine.now(), reading(now));
}

void WebHost::run_until(Machine& machine, MachineTime until, bool key_breaks) {
  follow_clock(machine);
  double now = emscripten_get_now();
  const double deadline = ms_of(clock_.reading_at(until));
  for (;;) {
    // Keys are pulled once a frame: a key reaches the BIOS before the next picture.
    const bool frame = now + kEarlyMs >= next_frame_ms_;
    const bool keyed = frame && pull_keys(machine);
    machine.advance_to(
        std::min(until, std::max(machine.now(), clock_.machine_time_at(reading(now)))));
    machine.sync_audio();
    if (frame) {
      present(machine, false);
      next_frame_ms_ += kFrameMs;
      if (next_frame_ms_ <= now + kEarlyMs) next_frame_ms_ = now + kFrameMs;
    }
    if ((keyed && key_breaks) || now + kEarlyMs >= deadline) return;
    const double wake = std::min({deadline, next_frame_ms_, now + kAudioPeriodMs});
    // The browser runs the page (events, sound) while the program sleeps here.
    emscripten_sleep(unsigned(std::max(1.0, std::ceil(wake - now))));
    now = emscripten_get_now();
  }
}

bool WebHost::pull_keys(Machine& machine) {
  bool keyed = false;
  char code[32];
  while (const int event = page_next_key(code, sizeof code)) {
    Key key;
    if (!key_for_dom_code(code, key)) continue;
    const bool down = (event & kPress) != 0;
    if (key == Key{0x3A} || key == Key{0x45}) {
      bool& lock = key == Key{0x3A} ? caps_ : num_;
      if (down) lock = !lock;
    } else if (down && (event & kLocksKnown) != 0) {
      // The page's locks may have changed while another window had the keyboard, and its Num
      // Lock need not be the BIOS's at start: the machine's follow them.
      const bool caps = (event & kCapsOn) != 0, num = (event & kNumOn) != 0;
      if (caps != caps_) machine.type(Key{0x3A});
      if (num != num_) machine.type(Key{0x45});
      caps_ = caps;
      num_ = num;
    }
    // The browser's own key repeat arrives as further presses: the keyboard's typematic bytes.
    if (down) {
      machine.key_down(key);
      key_since_wait_ = true;
    } else {
      machine.key_up(key);
    }
    keyed = true;
  }
  return keyed;
}

bool WebHost::screen_changed(const Machine& machine) {
  // Cheaper than turning the screen into RGB: the bytes and colours the picture comes from.
  const std::uint8_t mode = machine.video_mode();
  const bool on = machine.display_on();
  const std::uint8_t* vram = machine.video_memory();
  const std::uint32_t base = std::uint32_t(machine.start_address()) * 4 % kVideoMemoryBytes;
  const std::size_t first = std::min<std::size_t>(kPixels, kVideoMemoryBytes - base);
  const bool same = drawn_ && mode == source_mode_ && on == source_on_ && mode == 0x13 &&
                    std::memcmp(source_dac_, machine.dac(), sizeof source_dac_) == 0 &&
                    std::memcmp(source_.data(), vram + base, first) == 0 &&
                    std::memcmp(source_.data() + first, vram, kPixels - first) == 0;
  if (same) return false;
  source_mode_ = mode;
  source_on_ = on;
  std::memcpy(source_dac_, machine.dac(), sizeof source_dac_);
  std::memcpy(source_.data(), vram + base, first);
  std::memcpy(source_.data() + first, vram, kPixels - first);
  return true;
}

void WebHost::present(const Machine& machine, bool key_wait) {
  if (!screen_changed(machine) && !key_wait) return;
  drawn_ = true;
  // 320 x 200, or the text screen's 640 x 400.
  const int width = machine.screen_width(), height = machine.screen_height();
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  rgb_.resize(pixels * 3);
  rgba_.resize(pixels * 4, 255);
  machine.render_screen(rgb_.data());
  for (std::size_t i = 0; i < pixels; ++i) std::memcpy(&rgba_[4 * i], &rgb_[3 * i], 3);
  page_draw(rgba_.data(), width, height, key_wait);
}

void WebHost::show(const Machine& machine) {
  present(machine, false);
}

void WebHost::audio(const std::int16_t* samples, std::size_t count) {
  if (count > 0) page_audio(samples, int(count));
}

void WebHost::stdout_text(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void WebHost::exit(int status) {
  std::fflush(stdout);
  throw ProcessExit{status};
}

int run_web(std::function<void()> entry) {
  WebHost host;
  int status = 0;
  {
    Machine machine(host, MachineOptions{.typematic = false});
    try {
      entry();
    } catch (const ProcessExit& e) {
      status = e.status;
    }
    host.show(machine);  // the last screen stays on the page (a text screen's farewell)
  }
  std::fflush(stdout);
  page_ended(status);
  return status;
}

}  // namespace pc
