#pragma once
// The script played on the virtual host: keys and shots at the key waits in their order, timed
// input and shots at their machine times, and the limit.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "hosts/virtual/runner_options.h"

namespace pc {

class Machine;
class VirtualHost;

// Thrown when machine time reaches --limit.
struct LimitReached {};

// The script's shots, each taken once; those left when the program ends show its last screen.
class ScriptShots {
 public:
  explicit ScriptShots(std::string dir) : dir_(std::move(dir)) {}
  std::size_t add(std::string name);
  void take(const Machine& machine, std::size_t shot);
  void take_left(const Machine& machine);

 private:
  std::string dir_;
  std::vector<std::string> names_;
  std::vector<bool> taken_;
};

// Schedules the script's commands on the host and the machine. A shot keeps its place among the
// timed keys: one without a time is taken at the first key wait after the timed key before it,
// and before the timed key after it at the latest. The options and the shots outlive the run.
void schedule_script(const RunnerOptions& options, ScriptShots& shots, VirtualHost& host,
                     Machine& machine);

}  // namespace pc
