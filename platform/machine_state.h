#pragma once
// The state of the emulated PC, shared by the platform's own sources only.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/fm_synth.h"
#include "platform/host/host.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace pc {

struct TextFile {
  std::FILE* file;
};

struct PitChannel {
  std::uint32_t divisor = 65536;
  std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
  bool write_high = false;  // next write of a low-then-high load is the high byte
  std::uint8_t low = 0;
  bool loaded = false;  // a count is in (channel 2 is silent between control and count)
  bool read_high = false;
  bool latched = false;
  std::uint16_t latch = 0;
  MachineTime start;  // when the current count began
};

struct KeyByte {
  MachineTime time;
  std::uint8_t byte;
};

// Video memory for a new machine, zeroed: the process's own block (see vga.h) unless another
// machine holds it, then a block of the machine's own. The deleter gives either back.
std::uint8_t* take_video_memory();
struct GiveBackVideoMemory {
  void operator()(std::uint8_t* memory) const;
};

struct MachineState {
  Machine* self = nullptr;
  Host* host = nullptr;
  MachineOptions options;
  bool audio = false;
  bool trace = false;

  MachineTime now;
  std::uint32_t port_fraction = 0;  // millionths of a clock owed by port accesses
  // Before this time run_due has nothing to do; anything that could make an event due or an
  // interrupt deliverable sooner sets it to zero (see due_changed).
  MachineTime due_horizon;

  // CPU and 8259.
  bool interrupts = true;
  InterruptHandler vectors[256] = {};
  std::uint8_t bda[256] = {};
  std::uint8_t irr = 0;
  std::uint8_t isr = 0;
  MachineTime raised[2];
  std::uint8_t in_service_order[2] = {};  // IRQs in service, in the order delivered
  int in_service_count = 0;

  // PIT.
  PitChannel pit[3];
  MachineTime next_tick;

  // Keyboard controller and the keyboard's typematic repeat.
  std::deque<KeyByte> key_bytes;
  std::uint8_t port60 = 0;
  std::uint64_t key_events = 0;
  bool repeating = false;
  Key repeat_key;
  MachineTime next_repeat;
  bool bios_e0 = false;

  // Timed actions of the host; multimap keeps equal times in the order scheduled.
  std::multimap<MachineTime, std::function<void()>> scheduled;

  // VGA.
  std::unique_ptr<std::uint8_t[], GiveBackVideoMemory> vram{take_video_memory()};
  std::uint8_t dac[768] = {};
  std::uint8_t dac_write = 0, dac_write_part = 0, dac_read = 0, dac_read_part = 0;
  std::uint8_t seq_index = 0, seq[8] = {};
  std::uint8_t gc_index = 0, gc[16] = {};
  std::uint8_t crtc_index = 0, crtc[32] = {};
  std::uint8_t latches[4] = {};
  std::uint8_t mode = 3;
  int last_status = -1;
  MachineTime last_status_time;
  unsigned status_repeats = 0;

  // FM card.
  std::uint8_t fm_address = 0;
  std::uint8_t fm_regs[256] = {};
  std::uint8_t fm_status = 0;
  bool timer_running[2] = {};
  MachineTime timer_next[2];
  MachineTime timer_due{~std::uint64_t{0}};  // the earliest timer_next of a running timer
  FmSynth synth;

  // Speaker.
  std::uint8_t port61 = 0;
  unsigned tone_hz = 0;

  // Audio.
  std::uint64_t samples_rendered = 0;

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
[[noreturn]] void no_machine();

// The current machine's state; aborts with a message when no machine exists.
inline MachineState& state() {
  if (g_state == nullptr) [[unlikely]]
    no_machine();
  return *g_state;
}
inline bool has_machine() {
  return g_state != nullptr;
}

// A port access costs 1 us, 1.193182 clocks: one clock and this many millionths.
inline constexpr std::uint32_t kPortCostFraction = kPitHz - 1000000;

// Moves time by the cost of one port access.
inline void port_cost(MachineState& s) {
  s.now.clocks += 1;
  s.port_fraction += kPortCostFraction;
  if (s.port_fraction >= 1000000) {
    s.port_fraction -= 1000000;
    s.now.clocks += 1;
  }
}
// Adds a small cost in microseconds (BIOS and DOS services).
void service_cost(MachineState& s, unsigned us);
// Fires due events and delivers pending interrupts.
void run_due(MachineState& s);
// Called after anything that may bring the next event or a delivery forward: the next port
// access runs run_due.
inline void due_changed(MachineState& s) {
  s.due_horizon = MachineTime{};
}
// run_due, skipped when it could do nothing.
inline void run_if_due(MachineState& s) {
  if (s.now >= s.due_horizon) run_due(s);
}
// A wait of the program until t: audio is handed over, the host is told, time moves.
void wait_until(MachineState& s, MachineTime t);
void raise_irq(MachineState& s, int irq, MachineTime t);
void end_of_interrupt(MachineState& s);
void render_audio_to_now(MachineState& s);
// Renders audio up to now, when the host takes audio.
inline void render_audio(MachineState& s) {
  if (s.audio) render_audio_to_now(s);
}
// Hands the event to the host, when the host records them.
inline void emit(MachineState& s, TraceEvent::Kind kind, std::uint32_t a, std::uint32_t b = 0) {
  if (s.trace) s.host->trace(TraceEvent{s.now, kind, a, b});
}

// Port handlers.
std::uint8_t port_read(MachineState& s, std::uint16_t port);
void port_write(MachineState& s, std::uint16_t port, std::uint8_t value);

// BIOS defaults.
void bios_timer_handler();
void bios_keyboard_handler();
void bios_user_tick();
void bios_reset(MachineState& s);
void vga_set_mode(MachineState& s, std::uint8_t mode);
bool speaker_audible(const MachineState& s);

inline constexpr std::uint64_t kRepeatDelayMs = 500;
inline constexpr std::uint64_t kRepeatPeriodUs = 91743;  // 10.9 a second

}  // namespace pc
