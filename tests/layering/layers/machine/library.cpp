// fence: refused missing lib/page.h
// The machine reaching up into the library.
#include "lib/page.h"
