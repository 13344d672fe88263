#pragma once
// The adventure: twelve screens walked left to right, the monsters and the wizard on the way,
// the freeing of the people and the credits.
#include <cstdint>

namespace game {

inline constexpr int kEncounters = 49;
inline constexpr int kMonsterImages = 44;

// The short names here (aa, cch, ch, kk, chf, chf2, end_voc) are the original game's, kept on
// purpose so that the two can be read side by side.
extern const std::int16_t aa[kEncounters];      // x of the next encounter, 0 = none
extern const std::int16_t cch[kMonsterImages];  // image of each monster in "cccc.img"
extern std::uint8_t* ch[2];                     // the hero's two walking frames
extern std::int16_t kk;                         // 1 once the hero is drawn on this screen

// The whole adventure; returns after the last screen has been walked to its end.
void play();
// Draws the hero, first erasing him with page 1 when he is already on the screen.
void move_img(std::int16_t x, std::int16_t y, std::uint8_t* image);
// Mode 1: a monster with its caption; any other mode: the clean background.
void chf(std::int16_t mode, std::int16_t skip);
// The wizard: 1 comes, 2 leaves, 3 is defeated.
void chf2(std::int16_t mode);
// The wizard's entrance and speech.
void end_voc();
// The credits; ends in the title menu.
void ending();

}  // namespace game
