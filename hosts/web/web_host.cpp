#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hosts/shared/scan_codes.h"
#include "hosts/shared/session_record.h"
#include "platform/fm_synth.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace pc {

namespace {

// The browser's timers may fire a little before performance.now() says they are due: a wake-up
// that close counts as on time rather than costing another sleep of a millisecond.
constexpr RealtimeClock::Reading kEarly = std::chrono::milliseconds(1);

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
// A key that went to the machine, as a line of a script that the headless runner plays.
EM_JS(void, page_key_sent, (const char* line), { Module.page.keySent(UTF8ToString(line)); });
EM_JS(void, page_audio, (const std::int16_t* samples, int count),
      { Module.page.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });
// The exit status, and the machine time of the end in microseconds.
EM_JS(void, page_ended, (int status, double us), { Module.page.ended(status, us); });
// clang-format on

}  // namespace

// Each wake-up costs the browser more than the work it does, so the sound is handed on once a
// frame, well inside the page ring's 40 ms; the page is shown every wait for a key.
WebHost::WebHost()
    : RealtimeHost(Pace{.audio_period = kFrame, .early = kEarly, .show_key_waits = true}) {
  page_open(int(kFmSampleRate));
}

RealtimeClock::Reading WebHost::clock_now() const {
  return Reading(std::int64_t(emscripten_get_now() * 1e6));
}

void WebHost::sleep_until(Reading wake) {
  const double ms = double((wake - clock_now()).count()) / 1e6;
  // The browser runs the page (events, sound) while the program sleeps here.
  emscripten_sleep(unsigned(std::max(1.0, std::ceil(ms))));
}

void WebHost::read_input(Machine& machine) {
  char code[32];
  while (const int event = page_next_key(code, sizeof code)) {
    Key key;
    if (!key_for_dom_code(code, key)) continue;
    const Locks locks{.caps = (event & kCapsOn) != 0, .num = (event & kNumOn) != 0};
    // The browser's own key repeat arrives as further presses: the keyboard's typematic bytes.
    keyboard_key(machine, key, (event & kPress) != 0, false,
                 (event & kLocksKnown) != 0 ? &locks : nullptr);
  }
}

void WebHost::key_sent(Key key, bool down, MachineTime at) {
  page_key_sent(script_key_line(at, key, down).c_str());
}

void WebHost::show(const Machine&, const ScreenPicture& screen, bool key_wait) {
  // 320 x 200, or the text screen's 640 x 400.
  const std::size_t pixels = std::size_t(screen.width()) * std::size_t(screen.height());
  rgba_.resize(pixels * 4, 255);
  const std::uint8_t* rgb = screen.rgb();
  for (std::size_t i = 0; i < pixels; ++i) std::memcpy(&rgba_[4 * i], &rgb[3 * i], 3);
  page_draw(rgba_.data(), screen.width(), screen.height(), key_wait);
}

void WebHost::show_last_screen(const Machine& machine) {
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
  MachineTime end;
  {
    Machine machine(host, MachineOptions{.typematic = false});
    try {
      entry();
    } catch (const ProcessExit& e) {
      status = e.status;
    }
    end = machine.now();
    host.show_last_screen(machine);  // the last screen stays on the page (a text screen's farewell)
  }
  std::fflush(stdout);
  page_ended(status, double(end.us()));
  return status;
}

}  // namespace pc
