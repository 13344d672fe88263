// fence: refused missing game/frame.h
// A host reaching up into the game.
#include "game/frame.h"
