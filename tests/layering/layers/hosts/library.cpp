// fence: refused missing lib/page.h
// A host reaching up into the library above the machine.
#include "lib/page.h"
