#include "hosts/virtual/runner_script.h"

#include "hosts/virtual/runner_outputs.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/machine.h"

namespace pc {

void schedule_script(const RunnerOptions& o, const std::string& shots, VirtualHost& host,
                     Machine& machine) {
  for (const ScriptCommand& c : o.commands) {
    if (c.timed && c.is_input()) {
      host.schedule_input(machine, c.time(), input_action(machine, c));
    } else if (c.timed) {
      machine.schedule(c.time(),
                       [&machine, &shots, name = c.name] { take_shot(machine, shots, name); });
    } else if (c.kind == ScriptCommand::Kind::key) {
      host.type_on_key_wait(c.key);
    } else {
      host.on_key_wait([&shots, name = c.name](Machine& m) {
        take_shot(m, shots, name);
        return false;
      });
    }
  }
  if (o.has_limit) {
    machine.schedule(MachineTime::from_ms(o.limit_ms), [] { throw LimitReached{}; });
  }
}

}  // namespace pc
