#include "game/intro.h"

namespace game {

void demo() {}

}  // namespace game
