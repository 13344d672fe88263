// One host reaching into another's folder, and into what they share (which is allowed).
#include "hosts/sdl/sdl_host.h"
#include "hosts/shared/script.h"
