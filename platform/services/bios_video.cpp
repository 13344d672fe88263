// The BIOS video service, interrupt 0x10: the mode set and the display off and on.
#include "platform/bios.h"
#include "platform/machine/machine_state.h"

namespace pc {

namespace {

// Service costs in port accesses: a mode set programs many registers, the rest a few.
constexpr unsigned kModeSetCost = 20;
constexpr unsigned kServiceCost = 3;

}  // namespace

void bios_set_video_mode(std::uint8_t mode) {
  MachineState& s = state();
  service_cost(s, kModeSetCost);
  s.vga.set_mode(mode);
  s.board.trace(TraceEvent::Kind::mode, mode);
  run_due(s);
}

void bios_display_off(bool off) {
  MachineState& s = state();
  service_cost(s, kServiceCost);
  s.vga.set_display_off(off);
  run_due(s);
}

}  // namespace pc
