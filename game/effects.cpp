#include "game/effects.h"

namespace game {

void beep(std::int16_t, std::int16_t) {}
void make(std::int16_t) {}

}  // namespace game
