// A program's main opening a window itself instead of picking the window host.
#include <SDL.h>
