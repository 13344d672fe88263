#include "platform/process.h"

#include <cstdlib>

#include "platform/machine_state.h"

namespace pc {

void write_stdout(const char* text) {
  MachineState& s = state();
  s.vga.write_text(text ? text : "");
  s.host->stdout_text(text ? text : "");
}

void exit_process(int status) {
  MachineState& s = state();
  emit(s, TraceEvent::Kind::exit, std::uint32_t(status));
  render_audio(s);
  s.host->exit(status);
  std::abort();  // a host's exit never returns
}

}  // namespace pc
