// A tool reaching into the game.
#include "game/frame.h"
