/*
 * Turns RGBA images into palette indices, with optional dithering, and indices back into RGBA.
 * Palette components are widened to 8 bits before use, so distances and errors are measured on the
 * image's own scale. One Nearest serves a whole image, and its cache spares repeated colours the
 * search through the palette.
 */
#include "tools/core/colour_map.h"

#include <algorithm>
#include <unordered_map>

namespace tools {
namespace {

struct Nearest {
  const std::uint8_t* palette;
  int rgb[255][3];
  std::unordered_map<std::uint32_t, std::uint8_t> cache;

  explicit Nearest(const std::uint8_t* p) : palette(p) {
    for (int i = 0; i < 255; ++i)
      for (int c = 0; c < 3; ++c) rgb[i][c] = expand_component(p[3 * i + c]);
  }

  // Clamping comes first because dithering can push a component outside 0 to 255, which would
  // spill into its neighbours in the packed key.
  std::uint8_t find(int r, int g, int b) {
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    const std::uint32_t key = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 255; ++i) {
      const long dr = r - rgb[i][0], dg = g - rgb[i][1], db = b - rgb[i][2];
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      // The strict comparison leaves a tie with the lowest index.
      if (best_d < 0 || d < best_d) best_d = d, best = i;
    }
    cache.emplace(key, static_cast<std::uint8_t>(best));
    return static_cast<std::uint8_t>(best);
  }
};

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

bool parse_dither(const std::string& name, Dither& out) {
  if (name == "none") return out = Dither::kNone, true;
  if (name == "ordered") return out = Dither::kOrdered, true;
  if (name == "diffuse") return out = Dither::kDiffuse, true;
  return false;
}

std::uint8_t expand_component(std::uint8_t v) {
  v &= 63;
  // The top two bits refill the bottom, so the range reaches its end: 63 gives 252 + 3 = 255, and
  // 32 gives 128 + 2 = 130.
  return static_cast<std::uint8_t>(v << 2 | v >> 4);
}

std::vector<std::uint8_t> map_colours(const Rgba& image, const std::uint8_t* palette,
                                      Dither dither) {
  const int w = image.width, h = image.height;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
  // The rows have a spare cell at each end, pixel x living in cell x + 1, so spreading error needs
  // no bounds checks.
  Nearest nearest(palette);
  // Error carried to this row and the next, in the diffusing mode.
  std::vector<int> here(static_cast<std::size_t>(w + 2) * 3), next(here.size());
  for (int y = 0; y < h; ++y) {
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      std::uint8_t& o = out[static_cast<std::size_t>(y) * w + x];
      // A transparent pixel drops the error carried to it and passes none on.
      if (p[3] < 128) {
        o = kTransparent;
        continue;
      }
      int c[3] = {p[0], p[1], p[2]};
      if (dither == Dither::kOrdered) {
        // Offsets run from -30 for matrix entry 0 to +30 for entry 15, balanced around zero.
        const int t = (kBayer[y & 3][x & 3] * 2 - 15) * 2;
        for (int& v : c) v += t;
      } else if (dither == Dither::kDiffuse) {
        for (int k = 0; k < 3; ++k) c[k] += here[(x + 1) * 3 + k] / 16;
      }
      o = nearest.find(c[0], c[1], c[2]);
      if (dither == Dither::kDiffuse) {
        for (int k = 0; k < 3; ++k) {
          // Errors are stored in sixteenths: 101 mapped to 85 leaves 16, so the right neighbour
          // gets 112 / 16 = 7, and the row below 3, 5 and 1.
          const int e = std::clamp(c[k], 0, 255) - nearest.rgb[o][k];
          here[(x + 2) * 3 + k] += e * 7;
          next[x * 3 + k] += e * 3;
          next[(x + 1) * 3 + k] += e * 5;
          next[(x + 2) * 3 + k] += e;
        }
      }
    }
    // The old row becomes next and is cleared at the top of the loop.
    std::swap(here, next);
  }
  return out;
}

Rgba indices_to_rgba(const std::uint8_t* indices, int width, int height,
                     const std::uint8_t* palette) {
  Rgba out;
  out.width = width, out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const std::uint8_t v = indices[i];
    for (int c = 0; c < 3; ++c) out.pixels[i * 4 + c] = expand_component(palette[3 * v + c]);
    out.pixels[i * 4 + 3] = v == kTransparent ? 0 : 255;
  }
  return out;
}

}  // namespace tools
