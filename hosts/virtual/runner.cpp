// The runner's flow: options and script (runner_options), outputs (runner_outputs), the script
// on the virtual host (runner_script), then the program.
#include "hosts/virtual/runner.h"

#include "hosts/shared/fonts/installed_fonts.h"
#include "hosts/virtual/runner_options.h"
#include "hosts/virtual/runner_outputs.h"
#include "hosts/virtual/runner_script.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace pc {

namespace {

// Runs the program to its end, its exit, a key wait the script has no key for, or the limit;
// returns the exit status.
int run(const std::function<void()>& entry, const RunnerOptions& o, VirtualHost& host,
        Machine& machine) {
  try {
    entry();
    if (host.wants_trace()) host.trace(TraceEvent{machine.now(), TraceEvent::Kind::exit, 0});
    return 0;
  } catch (const ProcessExit& e) {
    return e.status;
  } catch (const NoKeysLeft& e) {
    runner_fail("the game waits for a key at " + std::to_string(e.time.ms()) +
                " ms and the script has none left");
    return 3;
  } catch (const LimitReached&) {
    runner_fail("stopped at the limit of " + std::to_string(o.limit_ms) + " ms of game time");
    return 124;
  }
}

}  // namespace

int run_headless(int argc, const char* const* argv, std::function<void()> entry) {
  set_installed_fonts_folder(installed_fonts_for_program().c_str());
  if (argc > 0) set_runner_program(argv[0]);
  RunnerOptions o;
  if (int status = read_runner_options(argc, argv, o)) return status < 0 ? 0 : status;
  RunnerOutputs out;
  if (int status = open_outputs(o, out)) return status;

  VirtualHost host(VirtualHost::Options{.audio = bool(out.wav), .trace = bool(out.trace)});
  host.only_timed_keys_wait = true;
  connect_outputs(host, out);
  // No typematic repeat of its own, as in the window: a key held in a recorded session repeats as
  // the presses that the desktop's repeat recorded.
  Machine machine(host, MachineOptions{.fm_card = !o.no_fm, .typematic = false});
  ScriptShots shots(out.shots);
  schedule_script(o, shots, host, machine);
  const int status = run(entry, o, host, machine);
  shots.take_left(machine);
  finish_outputs(o, out, machine);
  return status;
}

}  // namespace pc
