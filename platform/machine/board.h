#pragma once
// The machine's main board, what its devices share: the clock, the I/O bus (which device answers
// each port), the devices' timed events, the mixer of their sound, and what goes to the host
// (sound, the trace, the program's waits). A device takes its ports, its events and its sound
// here as it is made (platform/machine/device.h).
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/host.h"
#include "platform/machine/device.h"
#include "platform/machine/scheduler.h"

namespace pc {

class Machine;
class Board;

// The ISA bus decodes 10 bits of a port's number: the machine has no port above these.
inline constexpr std::uint32_t kPortSpace = 0x400;

// A device's next event time, kept in the board's table of events (Board::take_events) so that
// the machine finds the earliest in one small table. Setting it tells the scheduler, so that
// bringing an event forward always lowers the horizon.
class EventTime {
 public:
  MachineTime get() const;
  void set(MachineTime t);

 private:
  friend class Board;
  EventTime(Board& board, std::size_t slot) : board_(&board), slot_(slot) {}
  Board* board_;
  std::size_t slot_;
};

// A port access costs 1 us, kPitHz / 1000000 clocks: one clock and this many millionths.
inline constexpr std::uint32_t kClockMillionths = 1000000;
inline constexpr std::uint32_t kPortCostFraction = kPitHz - kClockMillionths;

class Board {
 public:
  // The host must outlive the board; the machine is the one the board is part of.
  Board(Machine& machine, Host& host);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Ports first to last answer to the device (one device a port). The board calls the
  // device's own read_port and write_port, not through the virtual table: every access goes
  // through here.
  template <class D>
  void take_ports(D& device, std::uint16_t first, std::uint16_t last) {
    static_assert(std::is_final_v<D>, "a device on the bus is a final class");
    add_port_handler(
        first, last,
        PortHandler{&device,
                    [](Device& d, std::uint16_t port, MachineTime now) {
                      return static_cast<D&>(d).read_port(port, now);
                    },
                    [](Device& d, std::uint16_t port, std::uint8_t value, MachineTime now) {
                      static_cast<D&>(d).write_port(port, value, now);
                    }});
  }
  // The device's timed events: the time of its next one, kept by the device in the EventTime
  // (first: the time it starts with), and Device::run_event when it falls due. Of events due at
  // the same time, the device that took its events first runs first.
  EventTime take_events(Device& device, MachineTime first = kNever);
  // The device's sound, added to the others' in the order taken.
  void take_sound(Device& device);

  // The bus: the device at a port (one that answers nothing for a port no device took).
  Device* device_at(std::uint16_t port) const { return handler(port).device; }
  // A read at now. A port read twice in a row is asked whether it stays as it is
  // (Device::reads_steady_until, up to the horizon); while it does, until any write or event, the
  // bus answers it without the device: a status polled between register writes costs no more
  // than the bus's own time.
  std::uint8_t read_port(std::uint16_t port) {
    if (port == steady_.port && now < steady_.end) return steady_.value;
    return read_from_device(port);
  }
  void write_port(std::uint16_t port, std::uint8_t value) {
    forget_steady();
    const PortHandler& h = handler(port);
    h.write(*h.device, port, value, now);
  }
  // Something other than a port access may have changed a device: no read is taken as steady.
  void forget_steady() { steady_.end = MachineTime{}; }
  // A device's word, after a write of its own, that reads of port give value until end (no
  // later than the horizon), as Device::reads_steady_until would say.
  void offer_steady(std::uint16_t port, std::uint8_t value, MachineTime end) {
    steady_ = SteadyRead{end, port, value};
  }
  // The value reads of port give until end, when the bus knows it without asking the device.
  bool steady_until(std::uint16_t port, MachineTime end, std::uint8_t& value) const {
    if (port != steady_.port || end >= steady_.end) return false;
    value = steady_.value;
    return true;
  }

  // The clock: machine time, and the millionths of a clock owed by port accesses.
  MachineTime now;
  std::uint32_t port_fraction = 0;
  Scheduler scheduler;
  // Moves time by the cost of one port access.
  void port_cost() {
    std::uint64_t clocks = now.clocks + 1;
    std::uint32_t fraction = port_fraction + kPortCostFraction;
    if (fraction >= kClockMillionths) {
      fraction -= kClockMillionths;
      clocks += 1;
    }
    now.clocks = clocks;
    port_fraction = fraction;
  }

  // The earliest of the devices' events and the host's timed actions (device null), kNever when
  // there is none. Equal times: the devices in the order they took events, then the actions.
  struct NextEvent {
    MachineTime time = kNever;
    Device* device = nullptr;
  };
  NextEvent next_event() const;

  // Renders the sound up to now and hands it to the host, when the host takes sound: a device
  // calls it before a change of its sound, so that every change lands on its exact sample.
  void render_audio() {
    if (audio_) render_audio_to_now();
  }
  // True when the host takes sound: only then need a device synthesise.
  bool audio() const { return audio_; }
  // Hands the event to the host, when the host records them.
  void trace(TraceEvent::Kind kind, std::uint32_t a, std::uint32_t b = 0) {
    if (trace_) host_->trace(TraceEvent{now, kind, a, b});
  }
  // A wait of the program until t, later than now: the sound is handed over, the host is told,
  // time moves there (events and interrupts on the way, in time order).
  void wait_until(MachineTime t);

  Machine& machine() const { return *machine_; }
  Host& host() const { return *host_; }

 private:
  friend class EventTime;
  static constexpr std::size_t kMaxDevices = 8;
  struct PortHandler {
    Device* device;
    std::uint8_t (*read)(Device&, std::uint16_t, MachineTime);
    void (*write)(Device&, std::uint16_t, std::uint8_t, MachineTime);
  };
  // The handler of a port no device takes: a device of nothing.
  static Device& nothing();
  const PortHandler& handler(std::uint16_t port) const {
    return handlers_[port < kPortSpace ? port_handler_[port] : 0];
  }
  void add_port_handler(std::uint16_t first, std::uint16_t last, PortHandler handler);
  std::uint8_t read_from_device(std::uint16_t port);
  // A read that stays as it is before end (none while end is 0).
  struct SteadyRead {
    MachineTime end;
    std::uint16_t port = 0;
    std::uint8_t value = 0;
  };

  void render_audio_to_now();

  // What every port access and every event reads lies together, after the clock.
  SteadyRead steady_;
  std::uint16_t last_read_ = 0;
  std::uint32_t event_count_ = 0;
  std::uint32_t handler_count_ = 1;
  PortHandler handlers_[kMaxDevices + 1];
  MachineTime event_times_[kMaxDevices];
  Device* event_devices_[kMaxDevices] = {};
  Machine* machine_;
  Host* host_;
  bool audio_;
  bool trace_;
  std::uint64_t samples_rendered_ = 0;  // sound handed to the host
  std::vector<Device*> sound_;
  std::uint8_t port_handler_[kPortSpace] = {};  // an index into handlers_, 0 for none
};

inline MachineTime EventTime::get() const {
  return board_->event_times_[slot_];
}

inline void EventTime::set(MachineTime t) {
  board_->event_times_[slot_] = t;
  board_->scheduler.post(t);
}

}  // namespace pc
