#pragma once
// The script played on the virtual host: keys and shots at the key waits in their order, timed
// input and shots at their machine times, and the limit.
#include <string>

#include "hosts/virtual/runner_options.h"

namespace pc {

class Machine;
class VirtualHost;

// Thrown when machine time reaches --limit.
struct LimitReached {};

// `shots` is the shots' directory; it and the options outlive the machine's run.
void schedule_script(const RunnerOptions& options, const std::string& shots, VirtualHost& host,
                     Machine& machine);

}  // namespace pc
