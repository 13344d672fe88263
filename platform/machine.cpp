/*
 * Runs the emulated PC's clock, its timed events and its interrupts. run_due fires whatever s.now
 * has reached, earliest first, and after each event lets deliver call the handlers in s.vectors.
 * advance_to moves the clock from one event to the next and calls run_due at each stop. A
 * program's wait goes through wait_until, which hands over sound, lets the host wait and then
 * calls advance_to. All of this works on one MachineState, which the constructor also publishes
 * through g_machine and g_state.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/machine_state.h"

namespace pc {

namespace {

Machine* g_machine = nullptr;

enum class Due { tick, key_byte, repeat, action };

// A byte waits in the controller until IRQ 1 is neither pending nor in service.
bool key_byte_latchable(const MachineState& s) {
  return s.keyboard.has_byte() && !s.pic.busy(1);
}

// The earliest event of the devices and the host; equal times in the order tick, key byte,
// repeat, action.
Due next_due(const MachineState& s, MachineTime& t) {
  // The tick is the starting candidate, and another event must be strictly earlier to replace it.
  // With a tick and an action both at 100 the tick stays; with the action at 99 the action wins.
  Due due = Due::tick;
  t = s.pit.next_tick();
  if (key_byte_latchable(s) && s.keyboard.next_byte_time() < t) {
    due = Due::key_byte;
    t = s.keyboard.next_byte_time();
  }
  if (s.keyboard.repeating() && s.keyboard.next_repeat() < t) {
    due = Due::repeat;
    t = s.keyboard.next_repeat();
  }
  if (s.scheduler.has_actions() && s.scheduler.next_action() < t) {
    due = Due::action;
    t = s.scheduler.next_action();
  }
  return due;
}

void deliver(MachineState& s) {
  while (s.interrupts) {
    const int irq = s.pic.acknowledge();
    if (irq < 0) return;
    // The flag stays clear while the handler runs, so a run_due reached from inside it fires
    // events but delivers no nested interrupt, unless the handler sets the flag itself.
    s.interrupts = false;
    // IRQ 0 goes to vector 8, IRQ 1 to vector 9. An IRQ whose vector is empty has still been
    // acknowledged.
    if (InterruptHandler handler = s.vectors[8 + irq]) handler();
    s.interrupts = true;  // iret
  }
}

}  // namespace

void no_machine(const char* call) {
  std::fprintf(stderr,
               "platform: pc::%s called with no machine (a program runs on one through a host: "
               "pc::run_sdl or pc::run_headless)\n",
               call);
  std::abort();
}

void service_cost(MachineState& s, unsigned port_accesses) {
  for (unsigned i = 0; i < port_accesses; ++i) port_cost(s);
}

void run_due(MachineState& s) {
  for (;;) {
    MachineTime t;
    const Due due = next_due(s, t);
    if (t > s.now) break;
    switch (due) {
      case Due::tick:
        s.pit.tick(s.scheduler);
        // Raised with the tick's own time, which may lie before s.now.
        s.pic.raise(s.scheduler, 0, t);
        break;
      case Due::key_byte:
        s.keyboard.latch();
        s.pic.raise(s.scheduler, 1, s.now);  // it waited in the controller until IRQ 1 was free
        break;
      case Due::repeat:
        s.keyboard.repeat(s.scheduler);
        break;
      case Due::action:
        s.scheduler.take_action()();
        break;
    }
    deliver(s);
  }
  // Catches an interrupt that became deliverable without an event, for instance when the program
  // has just set the flag again.
  deliver(s);
  // Now nothing is deliverable (the flag is clear or nothing is ready) until a device posts.
  MachineTime next;
  // Asked again because a handler may have moved an event since the loop ended.
  next_due(s, next);
  s.scheduler.settle(next);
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

// The target is counted from time 0, not summed stretch by stretch, so rounding does not build up:
// a partial sample is left for a later call. The product is 128 bits wide because clocks times the
// sample rate can outgrow 64. If 2500 samples are owed, they go out as 1024, 1024 and 452.
void render_audio_to_now(MachineState& s) {
  const std::uint64_t target =
      static_cast<std::uint64_t>((unsigned __int128)s.now.clocks * kFmSampleRate / kPitHz);
  std::int16_t buffer[1024];
  const PitChannel& channel2 = s.pit.channel(2);
  const bool audible = s.speaker.audible(channel2);
  while (s.samples_rendered < target) {
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(target - s.samples_rendered, std::size(buffer)));
    if (s.options.fm_card) {
      s.fm.synth().generate(buffer, count);
    } else {
      // Without the FM card nothing else sets the buffer, which is uninitialised at first and
      // later holds the previous chunk.
      std::fill(buffer, buffer + count, std::int16_t{0});
    }
    if (audible) s.speaker.mix(buffer, count, s.samples_rendered, channel2);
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
  // A machine made later may have become the current one; its globals are then left alone.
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

// From 0, with events at 100, 200 and 300 and t at 250, the clock stops at 100, 200 and 250. It is
// only ever set forward here, even if handlers have already carried it past the next event or past
// t.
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
  state_->scheduler.schedule(t, std::move(action));
}

bool Machine::has_scheduled() const {
  return state_->scheduler.has_actions();
}

MachineTime Machine::next_scheduled_time() const {
  return has_scheduled() ? state_->scheduler.next_action() : state_->now;
}

void Machine::key_down(Key key, MachineTime at) {
  MachineState& s = *state_;
  s.keyboard.press(s.scheduler, key, std::max(at, s.now), s.options.typematic);
}

void Machine::key_up(Key key, MachineTime at) {
  MachineState& s = *state_;
  s.keyboard.release(s.scheduler, key, std::max(at, s.now));
}

void Machine::type(Key key, MachineTime at) {
  // Shift is sent as a key of its own, so it is left out of this one.
  const Key plain{key.scan, key.extended};
  if (key.shift) key_down(keys::left_shift, at);
  key_down(plain, at);
  key_up(plain, at);
  if (key.shift) key_up(keys::left_shift, at);
}

const std::uint8_t* Machine::video_memory() const {
  return state_->vga.memory();
}
const std::uint8_t* Machine::dac() const {
  return state_->vga.dac();
}
std::uint8_t Machine::video_mode() const {
  return state_->vga.mode();
}
bool Machine::display_on() const {
  return state_->vga.display_on();
}
std::uint16_t Machine::start_address() const {
  return state_->vga.start_address();
}
void Machine::render_rgb(std::uint8_t* out) const {
  state_->vga.render_rgb(out);
}
int Machine::screen_width() const {
  return state_->vga.screen_width();
}
int Machine::screen_height() const {
  return state_->vga.screen_height();
}
void Machine::render_screen(std::uint8_t* out) const {
  state_->vga.render_screen(out);
}
bool Machine::text_mode() const {
  return state_->vga.text_mode();
}
const std::uint8_t* Machine::text_characters() const {
  return state_->vga.text();
}
bool Machine::text_written() const {
  return state_->vga.text_written();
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
