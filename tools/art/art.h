#pragma once
// Pictures and sprites of the game, made on the host: premultiplied RGBA art from the emoji font,
// and the indexed pictures and images that the game loads.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/core/colour_map.h"

namespace art {

// Premultiplied RGBA, components 0..1, top row first.
struct Art {
  int width = 0, height = 0;
  std::vector<float> px;  // 4 floats a pixel
  float* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Art blank(int width, int height);

// Colour glyphs of a bitmap emoji font at its fixed strike.
class EmojiFont {
 public:
  bool open(const std::string& path, std::string& error);
  ~EmojiFont();
  // The glyph of one code point, cropped to its ink; false when the font lacks it.
  bool render(char32_t code, Art& out, std::string& error) const;

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
};

Art crop_to_ink(const Art& a);
// Area averaging: every output pixel is the mean of the source area it covers.
Art resize(const Art& a, int width, int height);
// The largest size within the box that keeps the aspect.
Art fit(const Art& a, int max_width, int max_height);
Art mirrored(const Art& a);
// Grey stone of the art's lightness, tinted (r, g, b 0..1 at full light).
Art stone(const Art& a, float r, float g, float b);
// Columns at and below row `from` squeezed towards the centre column by `factor` (a stride made
// into legs passing each other).
Art squeeze_below(const Art& a, int from, float centre, float factor);
// b over a at (x, y).
void compose(Art& a, const Art& b, int x, int y);

// Straight (not premultiplied) 8-bit RGBA.
tools::Rgba to_rgba(const Art& a);
// Palette indices of the default palette; pixels with alpha below one half become 255.
std::vector<std::uint8_t> to_indices(const Art& a, tools::Dither dither = tools::Dither::kNone);
// Transparent pixels next to the sprite (eight neighbours) take the colour.
void outline(std::vector<std::uint8_t>& indices, int width, int height, std::uint8_t colour);

}  // namespace art
