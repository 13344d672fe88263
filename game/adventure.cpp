#include "game/adventure.h"

namespace game {

const std::int16_t aa[kEncounters] = {};
const std::int16_t cch[kMonsterImages] = {};
std::uint8_t* ch[2] = {};
std::int16_t kk = 0;

void play() {}
void move_img(std::int16_t, std::int16_t, std::uint8_t*) {}
void chf(std::int16_t, std::int16_t) {}
void chf2(std::int16_t) {}
void end_voc() {}
void ending() {}

}  // namespace game
