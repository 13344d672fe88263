#pragma once
// What a Machine is made of: the CPU's interrupt state, the devices, the scheduler, the BIOS data
// and what DOS holds open. Seen by the platform's own sources only; each device keeps its state
// to itself (platform/devices/).
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/devices/fm_chip.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/pic.h"
#include "platform/devices/pit.h"
#include "platform/devices/scheduler.h"
#include "platform/devices/speaker.h"
#include "platform/devices/vga.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/machine.h"

namespace pc {

struct TextFile {
  std::FILE* file;
};

struct MachineState {
  Machine* self = nullptr;
  Host* host = nullptr;
  MachineOptions options;
  bool audio = false;
  bool trace = false;

  MachineTime now;
  std::uint32_t port_fraction = 0;  // millionths of a clock owed by port accesses
  Scheduler scheduler;

  // CPU.
  bool interrupts = true;
  InterruptHandler vectors[256] = {};

  // Devices.
  Pic pic;
  Pit pit;
  KeyboardController keyboard;
  Vga vga;
  FmChip fm;
  Speaker speaker;
  std::uint64_t samples_rendered = 0;  // audio handed to the host

  // BIOS.
  std::uint8_t bda[256] = {};
  bool bios_e0 = false;  // the keyboard handler saw an 0xE0 prefix

  // Files and heap.
  std::vector<std::FILE*> raw_files;
  std::vector<bool> raw_writable;
  std::vector<TextFile*> text_files;
  std::unordered_map<void*, std::size_t> blocks;
  std::size_t heap_used = 0;
  bool fail_next_alloc = false;
};

// The current machine's state, null when there is none; set by Machine only.
inline MachineState* g_state = nullptr;
// Ends the program with a message naming the platform call that found no machine.
[[noreturn]] void no_machine(const char* call);

// The current machine's state; aborts with a message naming the caller (the platform call, as
// every caller is one) when no machine exists. The name is a constant the compiler fills in at
// the call (std::source_location is not in every standard library we build with).
inline MachineState& state(const char* caller = __builtin_FUNCTION()) {
  if (g_state == nullptr) [[unlikely]]
    no_machine(caller);
  return *g_state;
}
inline bool has_machine() {
  return g_state != nullptr;
}

// A port access costs 1 us, kPitHz / 1000000 clocks: one clock and this many millionths.
inline constexpr std::uint32_t kClockMillionths = 1000000;
inline constexpr std::uint32_t kPortCostFraction = kPitHz - kClockMillionths;

// Moves time by the cost of one port access.
inline void port_cost(MachineState& s) {
  s.now.clocks += 1;
  s.port_fraction += kPortCostFraction;
  if (s.port_fraction >= kClockMillionths) {
    s.port_fraction -= kClockMillionths;
    s.now.clocks += 1;
  }
}
// Moves time by the cost of a BIOS service, counted in port accesses (1 us each) so that it
// keeps the same fraction of a clock as the bus does.
void service_cost(MachineState& s, unsigned port_accesses);
// Fires due events and delivers pending interrupts.
void run_due(MachineState& s);
// run_due, skipped before the scheduler's horizon, where it could do nothing.
inline void run_if_due(MachineState& s) {
  if (s.scheduler.due(s.now)) run_due(s);
}
// A wait of the program until t: audio is handed over, the host is told, time moves.
void wait_until(MachineState& s, MachineTime t);
void render_audio_to_now(MachineState& s);
// Renders audio up to now, when the host takes audio.
inline void render_audio(MachineState& s) {
  if (s.audio) render_audio_to_now(s);
}
// Hands the event to the host, when the host records them.
inline void emit(MachineState& s, TraceEvent::Kind kind, std::uint32_t a, std::uint32_t b = 0) {
  if (s.trace) s.host->trace(TraceEvent{s.now, kind, a, b});
}

// The BIOS at power-on: its handlers in the vectors, an empty key buffer, text mode.
void bios_reset(MachineState& s);

}  // namespace pc
