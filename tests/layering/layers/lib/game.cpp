// fence: refused missing game/frame.h
// The library reaching up into the game.
#include "game/frame.h"
