#pragma once
// What a Machine is made of: its board (clock, bus, events, sound), the CPU's interrupt state,
// the devices, the BIOS data and what DOS holds open. Seen by the platform's own sources only
// (and by tests through platform/machine/state_for_tests.h); each device keeps its state to itself
// (platform/devices/).
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/devices/fm_card.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/pic.h"
#include "platform/devices/pit.h"
#include "platform/devices/speaker.h"
#include "platform/devices/vga.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/machine/board.h"

namespace pc {

struct TextFile {
  std::FILE* file;
};

struct MachineState {
  MachineState(Machine& machine, Host& host, MachineOptions machine_options)
      : options(machine_options), board(machine, host) {}

  MachineOptions options;
  Board board;

  // CPU.
  bool interrupts = true;
  InterruptHandler vectors[256] = {};

  // The devices: each takes its ports, events and sound from the board as it is made. Of events
  // due at the same time, the device made first runs first.
  Pic pic{board};
  Pit pit{board, pic};
  KeyboardController keyboard{board, pic};
  Vga vga{board};
  FmCard fm{board, options.fm_card};
  Speaker speaker{board, pit};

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

// Moves time by the cost of a BIOS service, counted in port accesses (1 us each) so that it
// keeps the same fraction of a clock as the bus does.
void service_cost(MachineState& s, unsigned port_accesses);
// Fires due events and delivers pending interrupts.
void run_due(MachineState& s);
// run_due, skipped before the scheduler's horizon, where it could do nothing.
inline void run_if_due(MachineState& s) {
  if (s.board.scheduler.due(s.board.now)) run_due(s);
}
// A wait of the program until t: audio is handed over, the host is told, time moves.
void wait_until(MachineState& s, MachineTime t);

// The BIOS at power-on: its handlers in the vectors, an empty key buffer, text mode.
void bios_reset(MachineState& s);

}  // namespace pc
