/*
 * Connects the devices to the ports, the clock and the host's sound. Devices register as they are
 * made, and each registration fills the next free slot of a fixed table, so the order of
 * construction also settles ties between events and the order of mixing. Afterwards port accesses
 * find their device through port_handler_, and next_event scans the event table.
 */
#include "platform/machine/board.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/fm_synth.h"
#include "platform/machine.h"

namespace pc {

Board::Board(Machine& machine, Host& host)
    : machine_(&machine), host_(&host), audio_(host.wants_audio()), trace_(host.wants_trace()) {
  handlers_[0] =
      PortHandler{&nothing(), [](Device&, std::uint16_t, MachineTime) { return kOpenBus; },
                  [](Device&, std::uint16_t, std::uint8_t, MachineTime) {}};
}

namespace {

// A fault in the making of the machine, not of a program.
[[noreturn]] void misbuilt(const char* what) {
  std::fprintf(stderr, "platform: %s\n", what);
  std::abort();
}

}  // namespace

namespace {

// Device's destructor is protected, so a plain Device cannot be a static object; this empty
// subclass can, and it keeps the defaults.
class Nothing final : public Device {};

}  // namespace

Device& Board::nothing() {
  static Nothing none;
  return none;
}

// Each call uses one slot, so a device with two separate port ranges counts twice towards
// kMaxDevices. The range test must come before the table lookup, which would otherwise read past
// the end of port_handler_.
void Board::add_port_handler(std::uint16_t first, std::uint16_t last, PortHandler handler) {
  if (handler_count_ == kMaxDevices + 1) misbuilt("more devices on the bus than the board holds");
  for (std::uint32_t port = first; port <= last; ++port) {
    if (port >= kPortSpace || port_handler_[port] != 0)
      misbuilt("a port taken twice or beyond the bus");
    port_handler_[port] = std::uint8_t(handler_count_);
  }
  handlers_[handler_count_++] = handler;
}

// Only a second read in a row asks the device for a steady value; from the third on, read_port can
// answer by itself until end. The horizon is taken after the read, so it reflects an event the
// read posted.
std::uint8_t Board::read_from_device(std::uint16_t port) {
  const PortHandler& h = handler(port);
  const std::uint8_t value = h.read(*h.device, port, now);
  if (port != last_read_) {
    last_read_ = port;
    return value;
  }
  std::uint8_t steady;
  const MachineTime end = scheduler.horizon();
  if (h.device->reads_steady_until(port, end, steady)) steady_ = SteadyRead{end, port, steady};
  return value;
}

EventTime Board::take_events(Device& device, MachineTime first) {
  if (event_count_ == kMaxDevices) misbuilt("more devices with events than the board holds");
  // The scheduler's horizon starts at zero: a starting time needs no post.
  event_times_[event_count_] = first;
  event_devices_[event_count_] = &device;
  return EventTime(*this, event_count_++);
}

void Board::take_sound(Device& device) {
  sound_.push_back(&device);
}

// The strict comparisons keep the earlier slot: with slots at 300, 100 and 100 the second wins,
// and an action at 100 loses to it.
Board::NextEvent Board::next_event() const {
  NextEvent next;
  for (std::uint32_t i = 0; i < event_count_; ++i) {
    if (event_times_[i] < next.time) next = NextEvent{event_times_[i], event_devices_[i]};
  }
  if (scheduler.has_actions() && scheduler.next_action() < next.time) {
    next = NextEvent{scheduler.next_action(), nullptr};
  }
  return next;
}

void Board::render_audio_to_now() {
  const std::uint64_t target =
      static_cast<std::uint64_t>((unsigned __int128)now.clocks * kFmSampleRate / kPitHz);
  std::int16_t buffer[1024];
  while (samples_rendered_ < target) {
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(target - samples_rendered_, std::size(buffer)));
    Mix mix(buffer, count, samples_rendered_);
    for (Device* device : sound_) device->play(mix);
    // Counted before the host is called, so a sync_audio from within that call would not render
    // these samples twice.
    samples_rendered_ += count;
    host_->audio(mix.samples(), count);
  }
}

void Board::wait_until(MachineTime t) {
  render_audio();
  host_->wait(*machine_, t);
  machine_->advance_to(t);
}

}  // namespace pc
