// fence: compiles
// A source of a host: the machine's contract, the hosts' own folder, anything of the world.
#include <chrono>
#include <thread>

#include "platform/host/virtual/virtual_host.h"
#include "platform/machine.h"

void host_source() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(pc::MachineTime{1}.ns()));
}
