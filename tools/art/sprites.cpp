#include "tools/art/sprites.h"

#include <algorithm>

namespace art {
namespace {

constexpr std::uint8_t kOutline = 0;

// Layers of art, each at its place on a transparent canvas of width x height, mapped to the
// palette and outlined.
tools::Image sprite(const std::vector<std::pair<Art, std::pair<int, int>>>& layers, int width,
                    int height) {
  Art canvas = blank(width, height);
  for (const auto& [a, at] : layers) compose(canvas, a, at.first, at.second);
  tools::Image im;
  im.width = width, im.height = height;
  im.pixels = to_indices(canvas);
  outline(im.pixels, width, height, kOutline);
  return im;
}

// Bottom-centred, the feet `lift` rows above the canvas's last row; callers leave a pixel around
// the art for the outline.
tools::Image standing(const Art& a, int width, int height, int lift = 1) {
  return sprite({{a, {(width - a.width) / 2, height - lift - a.height}}}, width, height);
}

}  // namespace

bool emoji_art(const EmojiFont& font, char32_t code, int max_width, int max_height, bool mirror,
               Art& out, std::string& error) {
  Art a;
  if (!font.render(code, a, error)) return false;
  if (mirror) a = mirrored(a);
  out = fit(a, max_width, max_height);
  return true;
}

namespace {

// The steps of make_sprites, in the order of its files; each appends its files to out.

// The hero walks to the right: the walking figure, and the same figure with its legs drawn
// together, alternate as a stride. Drawn at y = 135 and 132, so the feet land at about 196.
bool hero(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error) {
  Art a;
  if (!emoji_art(font, U'\U0001F6B6', 40, 60, true, a, error)) return false;
  SpriteFile f{"ch.img", {}};
  const int w = a.width + 2, h = 62;
  f.images.push_back(standing(a, w, h));
  float centre = 0, weight = 0;
  const int hip = a.height * 58 / 100;
  for (int y = hip; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) centre += a.at(x, y)[3] * (x + 0.5f), weight += a.at(x, y)[3];
  const Art b = squeeze_below(a, hip, weight > 0 ? centre / weight : a.width / 2.0f, 0.45f);
  f.images.push_back(standing(b, w, h));
  out.push_back(std::move(f));
  return true;
}

// Monsters 1 to 10 (image 0 is never drawn); drawn at y = 130, their feet at about 196. They
// face left, towards the hero. The fliers hover above the road.
bool monsters(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error) {
  struct Monster {
    char32_t code;
    int max_w, max_h, lift;
  };
  const Monster monsters[11] = {
      {U'\U0001F43A', 62, 58, 1},   // 0 wolf
      {U'\U0001F47B', 56, 52, 12},  // 1 ghost
      {U'\U0001F479', 62, 60, 2},   // 2 ogre
      {U'\U0001F47A', 62, 60, 2},   // 3 goblin
      {U'\U0001F40D', 68, 56, 1},   // 4 snake
      {U'\U0001F577', 66, 50, 1},   // 5 spider
      {U'\U0001F982', 68, 52, 1},   // 6 scorpion
      {U'\U0001F9DF', 50, 64, 1},   // 7 zombie
      {U'\U0001F409', 68, 64, 1},   // 8 dragon
      {U'\U0001F996', 68, 64, 1},   // 9 tyrannosaurus
      {U'\U0001F47E', 58, 52, 10},  // 10 space monster
  };
  SpriteFile f{"cccc.img", {}};
  for (const Monster& m : monsters) {
    Art a;
    if (!emoji_art(font, m.code, m.max_w, m.max_h, false, a, error)) return false;
    f.images.push_back(standing(a, a.width + 2, 66, m.lift));
  }
  out.push_back(std::move(f));
  return true;
}

// The wizard faces the hero: standing at (170, 90), casting at (170, 80) with sparks over his
// raised side, both with the feet at about 196; a burst for his defeat.
bool wizard(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error) {
  SpriteFile f{"ma5.img", {}};
  Art wizard;
  if (!emoji_art(font, U'\U0001F9D9', 100, 104, false, wizard, error)) return false;
  const int w = wizard.width + 2;
  f.images.push_back(standing(wizard, w, 106));
  Art spark, bolt;
  if (!emoji_art(font, U'\U00002728', 30, 30, false, spark, error) ||
      !emoji_art(font, U'\U000026A1', 22, 30, false, bolt, error))
    return false;
  const int cw = std::max(w, 44), ch = 116;
  f.images.push_back(sprite({{wizard, {(cw - wizard.width) / 2, ch - 1 - wizard.height}},
                             {spark, {1, 1}},
                             {bolt, {cw - bolt.width - 4, 2}}},
                            cw, ch));
  Art burst;
  if (!emoji_art(font, U'\U0001F4A5', 38, 38, false, burst, error)) return false;
  f.images.push_back(standing(burst, burst.width + 2, burst.height + 2));
  out.push_back(std::move(f));
  return true;
}

// The intro: a storm cloud over the land, then the wizard under it.
bool intro(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error) {
  Art a;
  if (!emoji_art(font, U'\U0001F329', 88, 69, false, a, error)) return false;
  out.push_back({"SD.img", {sprite({{a, {(90 - a.width) / 2, 1}}}, 90, a.height + 2)}});
  if (!emoji_art(font, U'\U0001F9D9', 79, 109, false, a, error)) return false;
  out.push_back({"SD2.img", {standing(a, 81, 111)}});
  return true;
}

// The cursor points left at the answer from beyond its end: drawn 10 pixels right of the
// answer's start, its hand takes columns 66 to 83 from that start, past the widest answer
// (four syllables, 64 pixels) and short of the next answer 90 pixels on.
bool cursor(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error) {
  Art a;
  if (!emoji_art(font, U'\U0001F448', 16, 14, false, a, error)) return false;
  out.push_back({"hand.img", {sprite({{a, {57, 1}}}, 57 + a.width + 1, 16)}});
  return true;
}

}  // namespace

bool make_sprites(const EmojiFont& font, std::vector<SpriteFile>& out, std::string& error) {
  out.clear();
  return hero(font, out, error) && monsters(font, out, error) && wizard(font, out, error) &&
         intro(font, out, error) && cursor(font, out, error);
}

}  // namespace art
