// fence: refused missing hosts/sdl/sdl_host.h
// A host reaching into another host's folder; what hosts share is in hosts/shared/.
#include "hosts/sdl/sdl_host.h"
