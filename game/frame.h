#pragma once
// The frame of the game: entry, start-up, title logo, title menu and the quit confirmation.
#include "platform/files.h"

namespace game {

// The original game's names (fp, set, mark, ex), kept on purpose.
// The riddle file "pass.dat", opened by set and kept open until shutdown.
extern pc::TextFile* fp;

// The whole program: start-up, logo, menu, the adventure, shutdown.
void main();
// Start-up: the video mode, the palette, the pages, the riddle file, the fonts.
void set();
// The title logo, faded in and out.
void mark();
// The title menu: 1 the story, 2 quits (status 1), any other key returns.
void menu();
// The quit question of a riddle; yes leads to the menu.
void ex();

}  // namespace game
