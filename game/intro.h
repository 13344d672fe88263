#pragma once
// The intro story: music, a sprite scene and four blocks of story text; ends in the title menu.

namespace game {

// demo is the original game's name, kept on purpose.
void demo();

}  // namespace game
