// A host reaching into the machine's state by a relative path.
#include "../machine/machine_state.h"
