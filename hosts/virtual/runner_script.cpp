#include "hosts/virtual/runner_script.h"

#include <algorithm>

#include "hosts/virtual/runner_outputs.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/machine.h"

namespace pc {

std::size_t ScriptShots::add(std::string name) {
  names_.push_back(std::move(name));
  taken_.push_back(false);
  return names_.size() - 1;
}

void ScriptShots::take(const Machine& machine, std::size_t shot) {
  if (taken_[shot]) return;
  taken_[shot] = true;
  take_shot(machine, dir_, names_[shot]);
}

void ScriptShots::take_left(const Machine& machine) {
  for (std::size_t shot = 0; shot < names_.size(); ++shot) take(machine, shot);
}

namespace {

// Where the timed keys stand while the script is scheduled, for the untimed shots among them.
struct TimedKeys {
  bool any = false;  // a timed key came before, the latest at `last`
  MachineTime last{};
  std::vector<std::size_t> shots_before_next;  // untimed shots since the latest timed key
};

void schedule_shot(const ScriptCommand& c, ScriptShots& shots, TimedKeys& keys, VirtualHost& host,
                   Machine& machine) {
  const std::size_t shot = shots.add(c.name);
  auto take = [&machine, &shots, shot] { shots.take(machine, shot); };
  if (c.timed) {
    machine.schedule(c.time(), take);
    return;
  }
  auto at_key_wait = [take](Machine&) {
    take();
    return false;
  };
  // Scheduled after that key, so that it runs after it.
  if (keys.any) {
    machine.schedule(keys.last, [&host, at_key_wait] { host.on_key_wait(at_key_wait); });
  } else {
    host.on_key_wait(at_key_wait);
  }
  keys.shots_before_next.push_back(shot);
}

void schedule_timed_input(const ScriptCommand& c, ScriptShots& shots, TimedKeys& keys,
                          VirtualHost& host, Machine& machine) {
  const MachineTime t = c.time();
  // Scheduled before this key, so that they run before it.
  for (const std::size_t shot : keys.shots_before_next) {
    machine.schedule(t, [&machine, &shots, shot] { shots.take(machine, shot); });
  }
  keys.shots_before_next.clear();
  keys.last = keys.any ? std::max(keys.last, t) : t;
  keys.any = true;
  host.schedule_input(machine, t, input_action(machine, c));
}

}  // namespace

void schedule_script(const RunnerOptions& o, ScriptShots& shots, VirtualHost& host,
                     Machine& machine) {
  TimedKeys keys;
  for (const ScriptCommand& c : o.commands) {
    if (c.kind == ScriptCommand::Kind::shot) {
      schedule_shot(c, shots, keys, host, machine);
    } else if (!c.timed) {
      host.type_on_key_wait(c.key);
    } else {
      schedule_timed_input(c, shots, keys, host, machine);
    }
  }
  if (o.has_limit) {
    machine.schedule(MachineTime::from_ms(o.limit_ms), [] { throw LimitReached{}; });
  }
}

}  // namespace pc
