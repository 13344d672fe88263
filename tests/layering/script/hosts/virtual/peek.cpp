// A host reaching into the machine's state by a relative path.
#include "../../platform/machine/machine_state.h"
