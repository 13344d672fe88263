// The library reaching up into the game.
#include "game/frame.h"
