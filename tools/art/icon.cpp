#include "tools/art/icon.h"

#include <algorithm>

#include "tools/art/landscape.h"
#include "tools/art/paint.h"

namespace art {

namespace {

constexpr int kDrawing = 1024;  // drawn once this large, then averaged down to each size

}  // namespace

Art seal_icon(int size) {
  Canvas c(kDrawing, kDrawing);
  c.clear_all();
  // The logo's seal (radius 50 around (160, 84) on the screen), scaled to fill the square.
  const float centre = kDrawing / 2.0f, s = (kDrawing / 2.0f - 8) / 50.0f;
  auto x = [&](float logo_x) { return centre + (logo_x - 160) * s; };
  auto y = [&](float logo_y) { return centre + (logo_y - 84) * s; };
  const Colour gold = rgb(230, 190, 80), dark_gold = rgb(200, 140, 40);
  // The ring at least a pixel and a half wide, so that it still shows at the smallest sizes.
  const float ring = std::max(4 * s, 1.5f * kDrawing / size);
  c.ellipse(centre, centre, 50 * s, 50 * s, gold);
  c.ellipse(centre, centre, 50 * s - ring, 50 * s - ring, rgb(24, 16, 60));
  castle(c, x(132), x(188), y(116), 30 * s, 12 * s, gold, dark_gold, true);
  c.rect(static_cast<int>(x(122)), static_cast<int>(y(116)), static_cast<int>(x(198)),
         static_cast<int>(y(118)), gold);
  return resize(c.art(), size, size);
}

}  // namespace art
