#include "game/riddle.h"

namespace game {

char ee[kLineBytes];
char ef[kLineBytes];
std::int16_t kb = 0;
std::int16_t b = 0;
std::int16_t ok = 0;

void pass() {}
void load_pass() {}
void spass() {}
void mid(char* destination, const char*, std::int16_t, std::int16_t) {
  destination[0] = 0;
}
void select() {}

}  // namespace game
