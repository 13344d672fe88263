// fence: refused missing platform/machine/board.h
// The library reaching past the machine's contract into its board.
#include "platform/machine/board.h"
