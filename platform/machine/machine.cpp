/*
 * Drives the machine by alternating two steps: run the events that are due, then move the clock to
 * the next one. run_due takes events from the board's table, runs the device or host action behind
 * each, and delivers the interrupts that result. It finishes by settling the scheduler's horizon,
 * which advance_to then reads as the time of its next stop. Program waits arrive through
 * wait_until and come back to advance_to by way of the board.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {

Machine* g_machine = nullptr;

// Delivers the ready interrupts while the flag is set; false when there was none to deliver
// (then nothing has changed).
bool deliver(MachineState& s) {
  bool delivered = false;
  while (s.interrupts) {
    const int irq = s.pic.acknowledge();
    if (irq < 0) break;
    delivered = true;
    s.interrupts = false;
    if (InterruptHandler handler = s.vectors[kTimerVector + irq]) handler();
    s.interrupts = true;  // iret
  }
  return delivered;
}

}  // namespace

void no_machine(const char* call) {
  std::fprintf(stderr,
               "platform: pc::%s called with no machine (a program runs on one through a host: "
               "pc::run_sdl or pc::run_headless)\n",
               call);
  std::abort();
}

// Charged one access at a time so that port_fraction carries over as it does for real accesses.
// Only the clock moves: events it passes stay pending until the next run_due.
void service_cost(MachineState& s, unsigned port_accesses) {
  for (unsigned i = 0; i < port_accesses; ++i) s.board.port_cost();
}

void run_due(MachineState& s) {
  Board& board = s.board;
  // What runs below can change a device's answers, so a read remembered as steady from before must
  // not survive.
  board.forget_steady();
  Board::NextEvent next;
  for (;;) {
    next = board.next_event();
    if (next.time > board.now) break;
    if (next.device != nullptr) {
      // The device has to move its own event time on: if it stayed at or before now, this loop
      // would pick the same event again without end.
      next.device->run_event();
    } else {
      board.scheduler.take_action()();
    }
    deliver(s);
  }
  // A handler delivered here may have moved an event: the next one is asked again.
  if (deliver(s)) next = board.next_event();
  // Now nothing is deliverable (the flag is clear or nothing is ready) until a device posts.
  board.scheduler.settle(next.time);
}

void wait_until(MachineState& s, MachineTime t) {
  // Board::wait_until expects a time later than now, so a time already reached is dealt with here,
  // without calling the host.
  if (t <= s.board.now) {
    run_due(s);
    return;
  }
  s.board.wait_until(t);
}

// state_ is still null while MachineState is being built, so nothing in that construction may call
// members such as now() or host() on this machine. It becomes current only once bios_reset is
// done.
Machine::Machine(Host& host, MachineOptions options)
    : state_(std::make_unique<MachineState>(*this, host, options)) {
  MachineState& s = *state_;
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
  // The blocks are released with std::free, so they have to come from the malloc family.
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
  return state_->board.host();
}
MachineTime Machine::now() const {
  return state_->board.now;
}

void Machine::advance_to(MachineTime t) {
  MachineState& s = *state_;
  for (;;) {
    run_due(s);
    // run_due left the horizon at the next event.
    const MachineTime next = s.board.scheduler.horizon();
    if (next > t) break;
    // Handlers run by run_due may have used up time, so the next event can already be behind the
    // clock, which must not go back. Example: a handler that ends at 120 with an event at 110
    // leaves the clock at 120, and the next pass runs that event late.
    if (next > s.board.now) s.board.now = next;
  }
  if (t > s.board.now) s.board.now = t;
  run_due(s);
}

// Scans the table instead of reading the horizon, which is sure to match the next event only just
// after run_due has settled it.
MachineTime Machine::next_event_time() const {
  return state_->board.next_event().time;
}

void Machine::schedule(MachineTime t, std::function<void()> action) {
  state_->board.scheduler.schedule(t, std::move(action));
}

bool Machine::has_scheduled() const {
  return state_->board.scheduler.has_actions();
}

MachineTime Machine::next_scheduled_time() const {
  const Scheduler& scheduler = state_->board.scheduler;
  // With no action waiting this gives the present time, which looks the same as an action due now;
  // has_scheduled() tells them apart.
  return has_scheduled() ? scheduler.next_action() : state_->board.now;
}

void Machine::key_down(Key key, MachineTime at) {
  MachineState& s = *state_;
  // A time already past is raised to now before the keyboard sees it.
  s.keyboard.press(key, std::max(at, s.board.now), s.options.typematic);
}

void Machine::key_up(Key key, MachineTime at) {
  MachineState& s = *state_;
  s.keyboard.release(key, std::max(at, s.board.now));
}

void Machine::type(Key key, MachineTime at) {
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

// Blocks already handed out stay as they are, even if they exceed the new limit.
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
  state_->board.render_audio();
}

MachineState& machine_state(Machine& machine) {
  return *machine.state_;
}

}  // namespace pc
