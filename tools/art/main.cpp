// make-art: the game's sprites (from the emoji font) and pictures (painted by code, lettered with
// the game's own fonts) into the data directory.
//   make-art EMOJI_FONT DATA_DIR [PREVIEW_DIR]
// DATA_DIR must hold the font files already; PREVIEW_DIR gets a PNG of every picture and image.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/palette.h"
#include "tools/art/scenes.h"
#include "tools/art/sprites.h"
#include "tools/core/host_files.h"
#include "tools/core/png_io.h"

namespace {

bool preview(const std::string& dir, const std::string& name, const std::uint8_t* indices, int w,
             int h, std::string& error) {
  if (dir.empty()) return true;
  return tools::write_png(dir + "/" + name + ".png",
                          tools::indices_to_rgba(indices, w, h, tessera::default_palette), error);
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  return tools::write_whole_file(path, bytes.data(), bytes.size(), error);
}

// Returning 1 lets main end with return fail(...) for a failure in the work, while wrong arguments
// exit with 2.
int fail(const std::string& error) {
  std::fprintf(stderr, "make-art: %s\n", error.c_str());
  return 1;
}

// Every sprite twice enlarged on grey, for looking at them together.
bool sprite_sheet(const std::string& dir, const std::vector<art::SpriteFile>& files,
                  std::string& error) {
  if (dir.empty()) return true;
  constexpr int kWidth = 640, kHeight = 760, kGrey = 22;
  // The sheet starts out all grey, and clear pixels are later skipped, so the grey shows through
  // them.
  std::vector<std::uint8_t> sheet(kWidth * kHeight, kGrey);
  int x = 4, y = 4, row = 0;
  for (const art::SpriteFile& f : files)
    for (const tools::Image& im : f.images) {
      // A sprite that would cross the right edge starts a new row, 6 pixels below the tallest
      // sprite of the finished one. With images 32 wide each takes 64 pixels plus a gap of 6, so x
      // runs 4, 74 and so on to 564, and the tenth, at 634, wraps.
      if (x + 2 * im.width > kWidth) x = 4, y += row + 6, row = 0;
      // The sheet has a fixed height: rows past its bottom are cut off here instead of being
      // written outside the buffer.
      for (int v = 0; v < 2 * im.height && y + v < kHeight; ++v)
        for (int u = 0; u < 2 * im.width; ++u) {
          const std::uint8_t c = im.pixels[static_cast<std::size_t>(v / 2) * im.width + u / 2];
          if (c != 255) sheet[static_cast<std::size_t>(y + v) * kWidth + x + u] = c;
        }
      x += 2 * im.width + 6, row = std::max(row, 2 * im.height);
    }
  return preview(dir, "sprites", sheet.data(), kWidth, kHeight, error);
}

// Pictures four to a sheet, for looking at them together.
bool picture_sheets(const std::string& dir, const std::vector<art::PictureFile>& files,
                    std::string& error) {
  if (dir.empty()) return true;
  // Only pointers are gathered, so files must stay unchanged until the last sheet is written.
  std::vector<const std::vector<std::uint8_t>*> all;
  for (const art::PictureFile& f : files)
    for (const tools::Picture& p : f.pictures) all.push_back(&p.pixels);
  for (std::size_t first = 0; first < all.size(); first += 4) {
    // A last sheet with fewer than four pictures keeps this grey in its empty quarters.
    std::vector<std::uint8_t> sheet(640 * 400, 22);
    for (std::size_t k = first; k < std::min(all.size(), first + 4); ++k) {
      // The position in the group of four picks the quarter: 0 and 1 go on top, 2 and 3 below, so
      // 3 lands at (320, 200).
      const int ox = (k - first) % 2 * 320, oy = static_cast<int>((k - first) / 2) * 200;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          const std::uint8_t c = (*all[k])[y * 320 + x];
          // Clear pixels become a checkerboard of 8-pixel squares, which tells them apart from
          // painted areas.
          sheet[(oy + y) * 640 + ox + x] = c == 255 ? ((x / 8 + y / 8) % 2 ? 20 : 26) : c;
        }
    }
    if (!preview(dir, "pictures-" + std::to_string(first / 4), sheet.data(), 640, 400, error))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make-art EMOJI_FONT DATA_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  // Without the third argument previews is empty, and each preview step then succeeds without
  // writing, so the code below needs no separate case.
  const std::string data = argv[2], previews = argc == 4 ? argv[3] : "";
  std::string error;
  art::EmojiFont font;
  if (!font.open(argv[1], error)) return fail(error);

  std::vector<art::SpriteFile> sprites;
  if (!art::make_sprites(font, sprites, error)) return fail(error);
  for (const art::SpriteFile& f : sprites) {
    for (std::size_t i = 0; i < f.images.size(); ++i) {
      const tools::Image& im = f.images[i];
      // The size is checked before this file is written, and the cast makes the product a size_t.
      // Files written earlier in the loop stay on disk when a later one fails.
      if (static_cast<std::size_t>(im.width) * im.height > tools::kMaxBlockPixels)
        return fail(f.name + ": image " + std::to_string(i) + " is too large");
      if (!preview(previews, f.name + "-" + std::to_string(i), im.pixels.data(), im.width,
                   im.height, error))
        return fail(error);
    }
    if (!write(data + "/" + f.name, tools::image_file(f.images), error)) return fail(error);
  }

  if (!sprite_sheet(previews, sprites, error)) return fail(error);

  std::vector<art::PictureFile> pictures;
  // The data directory is read here as well as written: the lettering loads its fonts from it.
  if (!art::make_pictures(font, data, pictures, error)) return fail(error);
  if (!picture_sheets(previews, pictures, error)) return fail(error);
  for (art::PictureFile& f : pictures) {
    for (std::size_t i = 0; i < f.pictures.size(); ++i)
      if (!preview(previews, f.name + "-" + std::to_string(i), f.pictures[i].pixels.data(), 320,
                   200, error))
        return fail(error);
    if (!write(data + "/" + f.name, tools::picture_file(f.pictures), error)) return fail(error);
  }
  return 0;
}
