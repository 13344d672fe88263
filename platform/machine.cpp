#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/machine_state.h"

namespace pc {

namespace {

Machine* g_machine = nullptr;

constexpr std::int16_t kSpeakerAmplitude = 6000;

enum class Due { tick, key_byte, repeat, action };

bool key_byte_latchable(const MachineState& s) {
  return !s.key_bytes.empty() && ((s.irr | s.isr) & 2) == 0;
}

// The earliest event and its time; equal times in the order tick, key byte, repeat, action.
Due next_due(const MachineState& s, MachineTime& t) {
  Due due = Due::tick;
  t = s.next_tick;
  if (key_byte_latchable(s) && s.key_bytes.front().time < t) {
    due = Due::key_byte;
    t = s.key_bytes.front().time;
  }
  if (s.repeating && s.next_repeat < t) {
    due = Due::repeat;
    t = s.next_repeat;
  }
  if (!s.scheduled.empty() && s.scheduled.begin()->first < t) {
    due = Due::action;
    t = s.scheduled.begin()->first;
  }
  return due;
}

void deliver(MachineState& s) {
  while (s.interrupts) {
    const unsigned ready = s.irr & ~s.isr & 3;
    if (ready == 0) return;
    int irq = (ready & 1) ? 0 : 1;
    if (ready == 3 && s.raised[1] < s.raised[0]) irq = 1;
    s.irr &= ~(1u << irq);
    s.isr |= 1u << irq;
    if (s.in_service_count < 2) s.in_service_order[s.in_service_count++] = std::uint8_t(irq);
    s.interrupts = false;
    if (InterruptHandler handler = s.vectors[8 + irq]) handler();
    s.interrupts = true;  // iret
  }
}

void insert_key_byte(MachineState& s, MachineTime at, std::uint8_t byte) {
  auto it = std::upper_bound(s.key_bytes.begin(), s.key_bytes.end(), at,
                             [](MachineTime t, const KeyByte& k) { return t < k.time; });
  s.key_bytes.insert(it, KeyByte{at, byte});
  due_changed(s);
}

void send_key(MachineState& s, Key key, bool release, MachineTime at) {
  if (key.extended) insert_key_byte(s, at, 0xE0);
  insert_key_byte(s, at, std::uint8_t((key.scan & 0x7F) | (release ? 0x80 : 0)));
  ++s.key_events;
}

}  // namespace

void no_machine() {
  std::fputs("platform: a platform call with no machine\n", stderr);
  std::abort();
}

void service_cost(MachineState& s, unsigned us) {
  for (unsigned i = 0; i < us; ++i) port_cost(s);
}

void raise_irq(MachineState& s, int irq, MachineTime t) {
  const std::uint8_t bit = std::uint8_t(1u << irq);
  if (s.irr & bit) return;  // already pending: the 8259 keeps one request
  s.irr |= bit;
  s.raised[irq] = t;
  due_changed(s);
}

void end_of_interrupt(MachineState& s) {
  // The IRQ delivered last among those in service: the one whose handler is running.
  while (s.in_service_count > 0) {
    const std::uint8_t bit = std::uint8_t(1u << s.in_service_order[--s.in_service_count]);
    if (s.isr & bit) {
      s.isr &= ~bit;
      due_changed(s);
      return;
    }
  }
}

void run_due(MachineState& s) {
  for (;;) {
    MachineTime t;
    const Due due = next_due(s, t);
    if (t > s.now) break;
    switch (due) {
      case Due::tick:
        s.next_tick += MachineTime{s.pit[0].divisor};
        raise_irq(s, 0, t);
        break;
      case Due::key_byte:
        s.port60 = s.key_bytes.front().byte;
        s.key_bytes.pop_front();
        raise_irq(s, 1, s.now);  // it waited in the controller until IRQ 1 was free
        break;
      case Due::repeat:
        s.next_repeat += MachineTime::from_us(kRepeatPeriodUs);
        if (s.repeat_key.extended) insert_key_byte(s, t, 0xE0);
        insert_key_byte(s, t, s.repeat_key.scan);
        break;
      case Due::action: {
        auto node = s.scheduled.extract(s.scheduled.begin());
        node.mapped()();
        break;
      }
    }
    deliver(s);
  }
  deliver(s);
  // Now nothing is deliverable (the flag is clear or nothing is ready) until one of them changes.
  MachineTime next;
  next_due(s, next);
  s.due_horizon = next;
}

void wait_until(MachineState& s, MachineTime t) {
  if (t <= s.now) {
    run_due(s);
    return;
  }
  render_audio(s);
  s.host->wait(*s.self, t);
  s.self->advance_to(t);
}

bool speaker_audible(const MachineState& s) {
  return (s.port61 & 3) == 3 && s.pit[2].loaded;
}

void render_audio_to_now(MachineState& s) {
  const std::uint64_t target =
      static_cast<std::uint64_t>((unsigned __int128)s.now.clocks * kFmSampleRate / kPitHz);
  std::int16_t buffer[1024];
  const bool audible = speaker_audible(s);
  const std::uint64_t period = s.pit[2].divisor;
  while (s.samples_rendered < target) {
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(target - s.samples_rendered, std::size(buffer)));
    if (s.options.fm_card) {
      s.synth.generate(buffer, count);
    } else {
      std::fill(buffer, buffer + count, std::int16_t{0});
    }
    if (audible) {
      // The clock of each sample, stepped exactly: kPitHz / kFmSampleRate is 23 and a remainder.
      const unsigned __int128 first = (unsigned __int128)s.samples_rendered * kPitHz;
      std::uint64_t clock = std::uint64_t(first / kFmSampleRate);
      std::uint64_t remainder = std::uint64_t(first % kFmSampleRate);
      const std::uint64_t start = s.pit[2].start.clocks;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t phase = (clock - std::min(clock, start)) % period;
        const int v = buffer[i] + (phase < period / 2 ? kSpeakerAmplitude : -kSpeakerAmplitude);
        buffer[i] = std::int16_t(std::clamp(v, -32768, 32767));
        clock += kPitHz / kFmSampleRate;
        remainder += kPitHz % kFmSampleRate;
        if (remainder >= kFmSampleRate) {
          remainder -= kFmSampleRate;
          ++clock;
        }
      }
    }
    s.samples_rendered += count;
    s.host->audio(buffer, count);
  }
}

Machine::Machine(Host& host, MachineOptions options) : state_(std::make_unique<MachineState>()) {
  MachineState& s = *state_;
  s.self = this;
  s.host = &host;
  s.options = options;
  s.audio = host.wants_audio();
  s.trace = host.wants_trace();
  s.next_tick = MachineTime{s.pit[0].divisor};
  s.pit[0].loaded = true;
  bios_reset(s);
  g_machine = this;
  g_state = &s;
}

Machine::~Machine() {
  MachineState& s = *state_;
  for (std::FILE* f : s.raw_files) {
    if (f) std::fclose(f);
  }
  for (TextFile* t : s.text_files) {
    std::fclose(t->file);
    delete t;
  }
  for (auto& [block, size] : s.blocks) std::free(block);
  if (g_machine == this) {
    g_machine = nullptr;
    g_state = nullptr;
  }
}

Machine* Machine::current() {
  return g_machine;
}
Host& Machine::host() {
  return *state_->host;
}
MachineTime Machine::now() const {
  return state_->now;
}

void Machine::advance_to(MachineTime t) {
  MachineState& s = *state_;
  for (;;) {
    run_due(s);
    MachineTime next;
    next_due(s, next);
    if (next > t) break;
    if (next > s.now) s.now = next;
  }
  if (t > s.now) s.now = t;
  run_due(s);
}

MachineTime Machine::next_event_time() const {
  MachineTime t;
  next_due(*state_, t);
  return t;
}

void Machine::schedule(MachineTime t, std::function<void()> action) {
  state_->scheduled.emplace(t, std::move(action));
  due_changed(*state_);
}

bool Machine::has_scheduled() const {
  return !state_->scheduled.empty();
}

MachineTime Machine::next_scheduled_time() const {
  return state_->scheduled.empty() ? state_->now : state_->scheduled.begin()->first;
}

void Machine::key_down(Key key, MachineTime at) {
  MachineState& s = *state_;
  at = std::max(at, s.now);
  send_key(s, key, false, at);
  s.repeating = s.options.typematic;
  s.repeat_key = Key{key.scan, key.extended};
  s.next_repeat = at + MachineTime::from_ms(kRepeatDelayMs);
  due_changed(s);
}

void Machine::key_up(Key key, MachineTime at) {
  MachineState& s = *state_;
  at = std::max(at, s.now);
  send_key(s, key, true, at);
  if (s.repeating && s.repeat_key == Key{key.scan, key.extended}) s.repeating = false;
}

void Machine::type(Key key, MachineTime at) {
  const Key plain{key.scan, key.extended};
  if (key.shift) key_down(keys::left_shift, at);
  key_down(plain, at);
  key_up(plain, at);
  if (key.shift) key_up(keys::left_shift, at);
}

const std::uint8_t* Machine::video_memory() const {
  return state_->vram.get();
}
const std::uint8_t* Machine::dac() const {
  return state_->dac;
}
std::uint8_t Machine::video_mode() const {
  return state_->mode;
}
bool Machine::display_on() const {
  return (state_->seq[1] & 0x20) == 0;
}

std::uint16_t Machine::start_address() const {
  return std::uint16_t(state_->crtc[0x0C] << 8 | state_->crtc[0x0D]);
}

void Machine::render_rgb(std::uint8_t* out) const {
  const MachineState& s = *state_;
  if (!display_on()) {
    std::fill(out, out + 320 * 200 * 3, std::uint8_t{0});
    return;
  }
  const std::uint32_t base = std::uint32_t(start_address()) * 4;
  for (std::uint32_t i = 0; i < 320 * 200; ++i) {
    const std::uint8_t* rgb = s.dac + 3 * s.vram[(base + i) % kVideoMemoryBytes];
    for (int c = 0; c < 3; ++c) out[3 * i + c] = std::uint8_t(rgb[c] << 2 | rgb[c] >> 4);
  }
}

void Machine::set_heap_limit(std::size_t bytes) {
  state_->options.heap_limit = bytes;
}
void Machine::fail_next_alloc() {
  state_->fail_next_alloc = true;
}
std::size_t Machine::heap_used() const {
  return state_->heap_used;
}
bool Machine::has_fm_card() const {
  return state_->options.fm_card;
}
void Machine::sync_audio() {
  render_audio(*state_);
}

}  // namespace pc
