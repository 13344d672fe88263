#pragma once
// The game's sprites, from the emoji font: the hero's walking frames, the monsters, the wizard,
// the intro's two sprites and the answer cursor.
#include <string>
#include <vector>

#include "tools/art/art.h"
#include "tools/core/tessera_files.h"

namespace art {

struct SpriteFile {
  std::string name;  // "ch.img"
  std::vector<tools::Image> images;
};

bool make_sprites(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error);

// An emoji fitted into a box, mirrored when asked (so that it faces the other way).
bool emoji_art(const EmojiFont& font, char32_t code, int max_width, int max_height, bool mirror,
               Art& out, std::string& error);

}  // namespace art
