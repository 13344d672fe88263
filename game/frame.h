#pragma once
// The frame of the game: entry, start-up, title logo, title menu and the quit confirmation.
#include "platform/files.h"

namespace game {

// The riddle file "pass.dat", opened by set and kept open until shutdown.
extern pc::TextFile* fp;

void main();
void set();
void mark();
void menu();
void ex();

}  // namespace game
