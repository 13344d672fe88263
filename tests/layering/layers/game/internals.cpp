// fence: refused missing platform/machine/machine_state.h
// The game reaching past the machine's contract into its state.
#include "platform/machine/machine_state.h"
