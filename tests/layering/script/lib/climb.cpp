// The library reaching up into the game by a path the include roots do not see.
#include "../game/frame.h"
