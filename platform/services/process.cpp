/*
 * Sends output and exit to both the machine and its host; null text counts as empty.
 */
#include "platform/process.h"

#include <cstdlib>

#include "platform/machine/machine_state.h"

namespace pc {

void write_stdout(const char* text) {
  MachineState& s = state();
  s.vga.write_text(text ? text : "");
  s.board.host().stdout_text(text ? text : "");
}

void exit_process(int status) {
  MachineState& s = state();
  // The trace entry and the audio come first, as nothing here runs after the host's exit.
  s.board.trace(TraceEvent::Kind::exit, std::uint32_t(status));
  s.board.render_audio();
  s.board.host().exit(status);
  std::abort();  // a host's exit never returns
}

}  // namespace pc
