/*
 * Turns colour glyphs into small pictures and reduces them to palette indices. A glyph is rendered
 * by an opened EmojiFont and cropped, then passes through any of the resizing, tinting and
 * composing functions, which work on premultiplied floats so that all four channels can be
 * averaged and blended alike. Only to_rgba divides the alpha back out, and to_indices goes through
 * it before matching colours. An outline comes last, as it works on the indices.
 */
#include "tools/art/art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "lib/palette.h"
#include "tools/core/colour_map.h"

namespace art {

// Zero in all four channels is a fully transparent pixel. The cast comes first so that the product
// is computed in size_t and not in int.
Art blank(int width, int height) {
  Art a;
  a.width = width, a.height = height;
  a.px.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
  return a;
}

// Must succeed before render is called. Each handle is stored as soon as it exists, so the
// destructor can release it even when a later step fails.
bool EmojiFont::open(const std::string& path, std::string& error) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return error = "FreeType cannot start", false;
  library_ = lib;
  FT_Face face;
  if (FT_New_Face(lib, path.c_str(), 0, &face)) return error = path + ": not a font", false;
  face_ = face;
  // The strike at index 0 is selected; FreeType reports failure with a nonzero code.
  if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0))
    return error = path + ": no bitmap strike", false;
  return true;
}

EmojiFont::~EmojiFont() {
  // The face goes before the library, because closing the library also destroys the faces that
  // belong to it.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool EmojiFont::render(char32_t code, Art& out, std::string& error) const {
  FT_Face face = static_cast<FT_Face>(face_);
  const FT_UInt glyph = FT_Get_Char_Index(face, code);
  // Glyph index 0 is FreeType's answer for a missing character. The two calls after it return
  // nonzero on failure, and the || chain stops at the first problem.
  if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return error = std::string("the emoji font has no glyph ") + name, false;
  }
  // The bitmap belongs to the face's glyph slot and lasts only until the next load, so its pixels
  // are copied out below.
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) return error = "the emoji font is not in colour", false;
  Art a = blank(static_cast<int>(bm.width), static_cast<int>(bm.rows));
  for (int y = 0; y < a.height; ++y) {
    // The pitch is the signed distance in bytes between rows and may differ from 4 * width, so
    // rows are found through it.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < a.width; ++x) {
      float* p = a.at(x, y);
      // FreeType's colour bitmaps are premultiplied BGRA.
      p[0] = row[4 * x + 2] / 255.0f, p[1] = row[4 * x + 1] / 255.0f;
      p[2] = row[4 * x + 0] / 255.0f, p[3] = row[4 * x + 3] / 255.0f;
    }
  }
  out = crop_to_ink(a);
  return true;
}

// Alpha of 0.02 or less does not count as ink: from 8-bit data, 5/255 is ignored and 6/255 counts.
// Fainter pixels inside the box are kept.
Art crop_to_ink(const Art& a) {
  int x1 = a.width, y1 = a.height, x2 = -1, y2 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y)[3] > 0.02f)
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  // Without ink the result is one transparent pixel, so that fit never divides by a zero size.
  if (x2 < 0) return blank(1, 1);
  Art out = blank(x2 - x1 + 1, y2 - y1 + 1);
  for (int y = 0; y < out.height; ++y) std::copy_n(a.at(x1, y1 + y), 4 * out.width, out.at(0, y));
  return out;
}

Art resize(const Art& a, int width, int height) {
  Art out = blank(width, height);
  const double sx = static_cast<double>(a.width) / width,
               sy = static_cast<double>(a.height) / height;
  for (int y = 0; y < height; ++y) {
    const double y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int v = static_cast<int>(y0); v < std::min(a.height, static_cast<int>(std::ceil(y1)));
           ++v) {
        // The weight is the overlap of the source row with the output pixel's span, less than 1
        // where the span cuts through a row.
        const double wy = std::min(y1, v + 1.0) - std::max(y0, static_cast<double>(v));
        for (int u = static_cast<int>(x0); u < std::min(a.width, static_cast<int>(std::ceil(x1)));
             ++u) {
          const double w = wy * (std::min(x1, u + 1.0) - std::max(x0, static_cast<double>(u)));
          if (w <= 0) continue;
          const float* p = a.at(u, v);
          for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
          area += w;
        }
      }
      float* o = out.at(x, y);
      for (int c = 0; c < 4; ++c) o[c] = area > 0 ? static_cast<float>(sum[c] / area) : 0.0f;
    }
  }
  return out;
}

// The tighter side decides the scale: 100 x 50 into 40 x 40 gives k = 0.4 and so 40 x 20. Small
// art is enlarged too, and a very thin side stays at least 1.
Art fit(const Art& a, int max_width, int max_height) {
  const double k = std::min(static_cast<double>(max_width) / a.width,
                            static_cast<double>(max_height) / a.height);
  return resize(a, std::max(1, static_cast<int>(a.width * k + 0.5)),
                std::max(1, static_cast<int>(a.height * k + 0.5)));
}

Art mirrored(const Art& a) {
  Art out = a;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) std::copy_n(a.at(a.width - 1 - x, y), 4, out.at(x, y));
  return out;
}

// Alpha is left as it was. An opaque black pixel gets v = 0.25 and an opaque white one 0.85 before
// the tint, which narrows the contrast.
Art stone(const Art& a, float r, float g, float b) {
  Art out = a;
  for (std::size_t i = 0; i < a.px.size(); i += 4) {
    const float* p = &a.px[i];
    const float light = 0.30f * p[0] + 0.59f * p[1] + 0.11f * p[2];  // premultiplied stays so
    const float v = 0.25f * p[3] + 0.6f * light;  // flattened towards mid grey: stone, not shadow
    out.px[i] = v * r, out.px[i + 1] = v * g, out.px[i + 2] = v * b;
  }
  return out;
}

Art squeeze_below(const Art& a, int from, float centre, float factor) {
  Art out = a;
  for (int y = std::max(0, from); y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // Works backwards from each output column to its source. With centre 10 and factor 0.5,
      // column 12 reads position 14.5, an even blend of columns 14 and 15. The factor must not be
      // 0.
      const float src = centre + (x + 0.5f - centre) / factor - 0.5f;
      // Floor, not a plain cast: a cast would round -0.5 up to 0 and make the fraction negative at
      // the left edge.
      const int u = static_cast<int>(std::floor(src));
      const float f = src - u;
      float* o = out.at(x, y);
      for (int c = 0; c < 4; ++c) {
        const float l = u >= 0 && u < a.width ? a.at(u, y)[c] : 0.0f;
        const float r = u + 1 >= 0 && u + 1 < a.width ? a.at(u + 1, y)[c] : 0.0f;
        o[c] = l + (r - l) * f;
      }
    }
  }
  return out;
}

void compose(Art& a, const Art& b, int x, int y) {
  for (int v = 0; v < b.height; ++v)
    for (int u = 0; u < b.width; ++u) {
      if (x + u < 0 || y + v < 0 || x + u >= a.width || y + v >= a.height) continue;
      const float* s = b.at(u, v);
      float* d = a.at(x + u, y + v);
      // The source is premultiplied, so it is added unscaled, and alpha follows the same formula:
      // 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1.
      for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * (1.0f - s[3]);
    }
}

tools::Rgba to_rgba(const Art& a) {
  tools::Rgba rgba;
  rgba.width = a.width, rgba.height = a.height;
  rgba.pixels.resize(a.px.size());
  for (std::size_t i = 0; i < a.px.size(); i += 4) {
    const float alpha = a.px[i + 3];
    for (int c = 0; c < 3; ++c) {
      // Undoes the premultiplication: 0.25 at alpha 0.5 becomes 0.5, stored as 128. Fully
      // transparent pixels become black instead of dividing by zero.
      const float v = alpha > 0 ? a.px[i + c] / alpha : 0.0f;
      rgba.pixels[i + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    rgba.pixels[i + 3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
  }
  return rgba;
}

std::vector<std::uint8_t> to_indices(const Art& a, tools::Dither dither) {
  return tools::map_colours(to_rgba(a), tessera::default_palette, dither);
}

void outline(std::vector<std::uint8_t>& indices, int width, int height, std::uint8_t colour) {
  // Neighbours are tested on a copy; otherwise each freshly coloured pixel would count as solid
  // and the outline would spread on across the picture.
  const std::vector<std::uint8_t> in = indices;
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           in[static_cast<std::size_t>(y) * width + x] != tools::kTransparent;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (solid(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = solid(x + dx, y + dy);
      if (near) indices[static_cast<std::size_t>(y) * width + x] = colour;
    }
}

}  // namespace art
