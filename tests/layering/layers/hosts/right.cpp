// fence: compiles
// A source of a host: the machine's contract, its own folder and what the hosts share, anything
// of the world.
#include <chrono>
#include <thread>

#include "hosts/shared/script.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/machine.h"

void host_source() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(pc::MachineTime{1}.ns()));
}
