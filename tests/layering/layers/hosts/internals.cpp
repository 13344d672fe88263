// fence: refused missing platform/machine/machine_state.h
// A host reaching past the machine's contract into its state.
#include "platform/machine/machine_state.h"
