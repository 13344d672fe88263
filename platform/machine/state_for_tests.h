#pragma once
// For tests and fuzz targets only: the state behind a Machine (platform/machine/machine_state.h),
// to check what no public call shows, such as the files a loader left open.
#include "platform/machine.h"
#include "platform/machine/machine_state.h"

namespace pc {

MachineState& machine_state(Machine& machine);

}  // namespace pc
