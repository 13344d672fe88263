#pragma once
// The intro story: music, a sprite scene and four blocks of story text; ends in the title menu.

namespace game {

void demo();

}  // namespace game
