#pragma once
// The game's pictures, painted by code.
#include <string>
#include <vector>

#include "tools/art/art.h"
#include "tools/core/tessera_files.h"

namespace art {

struct PictureFile {
  std::string name;  // "menu.gpg"
  std::vector<tools::Picture> pictures;
};

// data_dir holds the game's font files, with which the pictures are lettered.
bool make_pictures(const EmojiFont& font, const std::string& data_dir,
                   std::vector<PictureFile>& out, std::string& error);

}  // namespace art
