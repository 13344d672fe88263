/*
 * Blends colours, makes repeatable noise and paints shapes into an image of four floats a pixel,
 * with the colour stored already multiplied by alpha. The shapes work out a coverage for each
 * pixel and hand it to Canvas::set, which clips and blends, so later shapes cover earlier ones.
 * Clearing and texturing change the stored floats directly and must keep each colour component
 * between 0 and alpha. When the painting is done, to_page dithers a copy and turns it into palette
 * indices.
 */
#include "tools/art/paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/palette.h"

namespace art {

Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour pal(int i) {
  // The mask wraps an index outside 0 to 255, so 256 gives entry 0 and the read stays within the
  // table.
  const std::uint8_t* p = &tessera::default_palette[3 * (i & 255)];
  return rgb(tools::expand_component(p[0]), tools::expand_component(p[1]),
             tools::expand_component(p[2]));
}

float noise(int x, int y, int seed) {
  // The sums are unsigned, so they wrap by definition and negative coordinates give repeatable
  // values too.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Keeping 24 bits makes the value exact in a float and the result at most 16777215/16777216, so
  // it never reaches 1.
  return (h & 0xFFFFFF) / 16777216.0f;
}

float smooth_noise(float x, float y, int cell, int seed) {
  const float gx = x / cell, gy = y / cell;
  // Floor, not a plain cast, keeps the grid even left of zero: x = -1 with a cell of 8 gives
  // column -1 and fraction 0.875.
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  float fx = gx - ix, fy = gy - iy;
  // This curve is flat at 0 and 1, so neighbouring cells meet without a crease; 0.25 becomes about
  // 0.156.
  fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
  const float a = noise(ix, iy, seed), b = noise(ix + 1, iy, seed);
  const float c = noise(ix, iy + 1, seed), d = noise(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

Canvas::Canvas(int width, int height) : art_(blank(width, height)) {
  for (std::size_t i = 3; i < art_.px.size(); i += 4) art_.px[i] = 1.0f;
}

void Canvas::set(int x, int y, Colour c, float alpha) {
  // Points off the canvas are dropped here, so shapes may hang over its edges.
  if (x < 0 || y < 0 || x >= art_.width || y >= art_.height || alpha <= 0) return;
  alpha = std::min(alpha, 1.0f);
  float* p = art_.at(x, y);
  // The new colour is multiplied by alpha and the old one, already multiplied, only fades. White
  // at 0.5 on a clear pixel stores 0.5 in all four floats.
  p[0] = c.r * alpha + p[0] * (1 - alpha);
  p[1] = c.g * alpha + p[1] * (1 - alpha);
  p[2] = c.b * alpha + p[2] * (1 - alpha);
  p[3] = alpha + p[3] * (1 - alpha);
}

void Canvas::clear_all() {
  // Alpha goes to zero as well, so the canvas becomes transparent, not black.
  std::fill(art_.px.begin(), art_.px.end(), 0.0f);
}

void Canvas::gradient(int y1, int y2, Colour top, Colour bottom) {
  for (int y = y1; y <= y2; ++y) {
    // A single row takes the top colour, which avoids dividing by zero.
    const Colour c = mix(top, bottom, y2 > y1 ? static_cast<float>(y - y1) / (y2 - y1) : 0.0f);
    for (int x = 0; x < art_.width; ++x) set(x, y, c);
  }
}

void Canvas::gradient(int y1, int y2, std::initializer_list<Colour> stops) {
  const std::vector<Colour> s(stops);
  // Neighbouring bands share a row, where both have the same colour: four stops over 0 to 120 give
  // 0-40, 40-80 and 80-120. Fewer than two stops paint nothing.
  const int n = static_cast<int>(s.size()) - 1;
  for (int k = 0; k < n; ++k)
    gradient(y1 + (y2 - y1) * k / n, y1 + (y2 - y1) * (k + 1) / n, s[k], s[k + 1]);
}

void Canvas::rect(int x1, int y1, int x2, int y2, Colour c, float alpha) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) set(x, y, c, alpha);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Colour c, float alpha) {
  for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y)
    for (int x = static_cast<int>(cx - rx - 1); x <= cx + rx + 1; ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      // d is 1 on the rim, and the step below turns the distance from it into pixels. For a circle
      // of radius 10, d = 0.95 is fully covered, 1 is half covered and 1.05 is empty.
      const float d = std::sqrt(dx * dx + dy * dy);
      // One pixel of soft edge.
      const float edge = std::clamp((1.0f - d) * std::min(rx, ry) + 0.5f, 0.0f, 1.0f);
      set(x, y, c, alpha * edge);
    }
}

void Canvas::glow(float cx, float cy, float r, Colour c, float alpha) {
  for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
    for (int x = static_cast<int>(cx - r); x <= cx + r; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      // Squaring makes the light fall off quickly: halfway out a quarter of alpha is left.
      if (d < 1) set(x, y, c, alpha * (1 - d) * (1 - d));
    }
}

void Canvas::polygon(const float* xy, int n, Colour c, float alpha) {
  float top = 1e9f, bottom = -1e9f;
  for (int i = 0; i < n; ++i)
    top = std::min(top, xy[2 * i + 1]), bottom = std::max(bottom, xy[2 * i + 1]);
  for (int y = std::max(0, static_cast<int>(top));
       y <= std::min(art_.height - 1, static_cast<int>(bottom)); ++y) {
    const float sy = y + 0.5f;
    std::vector<float> xs;
    for (int i = 0; i < n; ++i) {
      const float x1 = xy[2 * i], y1 = xy[2 * i + 1];
      const float x2 = xy[2 * ((i + 1) % n)], y2 = xy[2 * ((i + 1) % n) + 1];
      // Each edge includes its upper end but not its lower one, so a corner on the scan line is
      // not counted twice. Level edges never pass, which also keeps the division below from being
      // by zero.
      if ((y1 <= sy && y2 > sy) || (y2 <= sy && y1 > sy))
        xs.push_back(x1 + (sy - y1) / (y2 - y1) * (x2 - x1));
    }
    std::sort(xs.begin(), xs.end());
    // Crossings are filled in pairs, so overlapping parts of an outline can leave holes. A pixel
    // is painted when its centre lies between the two: crossings at 2.3 and 5.6 fill pixels 2 to
    // 5.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = static_cast<int>(std::ceil(xs[i] - 0.5f));
           x <= static_cast<int>(xs[i + 1] - 0.5f); ++x)
        set(x, y, c, alpha);
  }
}

void Canvas::below(const std::function<float(float)>& top, int y2, Colour c, float alpha) {
  for (int x = 0; x < art_.width; ++x) {
    const float t = top(x + 0.5f);
    const int y1 = static_cast<int>(std::floor(t));
    // The first row is covered by the part below the curve: at t = 10.25 row 10 gets 0.75 of
    // alpha, and solid rows start at 11.
    if (y1 >= 0 && y1 < art_.height) set(x, y1, c, alpha * (1.0f - (t - y1)));  // soft top edge
    for (int y = std::max(0, y1 + 1); y <= y2; ++y) set(x, y, c, alpha);
  }
}

void Canvas::line(float x1, float y1, float x2, float y2, float width, Colour c, float alpha) {
  // The minimum of 1 keeps the division below valid when both ends coincide, which then paints a
  // dot.
  const float len = std::max(1.0f, std::hypot(x2 - x1, y2 - y1));
  const int x_lo = static_cast<int>(std::min(x1, x2) - width - 1),
            x_hi = static_cast<int>(std::max(x1, x2) + width + 1);
  const int y_lo = static_cast<int>(std::min(y1, y2) - width - 1),
            y_hi = static_cast<int>(std::max(y1, y2) + width + 1);
  for (int y = y_lo; y <= y_hi; ++y)
    for (int x = x_lo; x <= x_hi; ++x) {
      const float px = x + 0.5f - x1, py = y + 0.5f - y1;
      // t is the nearest point along the segment, and clamping it to the ends gives the line round
      // caps.
      const float t = std::clamp((px * (x2 - x1) + py * (y2 - y1)) / (len * len), 0.0f, 1.0f);
      const float d = std::hypot(px - t * (x2 - x1), py - t * (y2 - y1));
      set(x, y, c, alpha * std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f));
    }
}

void Canvas::texture(int x1, int y1, int x2, int y2, float amount, int cell, int seed) {
  for (int y = std::max(0, y1); y <= std::min(art_.height - 1, y2); ++y)
    for (int x = std::max(0, x1); x <= std::min(art_.width - 1, x2); ++x) {
      float* p = art_.at(x, y);
      if (p[3] <= 0) continue;
      // The noise is centred on zero, so either sign of amount both lightens and darkens: 0.25
      // scales colours by 0.75 to 1.25.
      const float n = (smooth_noise(x, y, cell, seed) - 0.5f) * 2 * amount;
      for (int c = 0; c < 3; ++c) p[c] = std::clamp(p[c] * (1 + n), 0.0f, p[3]);
    }
}

std::vector<std::uint8_t> to_page(const Canvas& c) {
  // A gentle ordered dither: enough to blend neighbouring entries of a ramp, too little to jump
  // to another ramp.
  constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  constexpr float kAmplitude = 16.0f / 255.0f;
  // Dithering works on a copy, so the canvas itself stays as painted.
  Art a = c.art();
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      float* p = a.at(x, y);
      // The offset runs to about 7.5/255 either way. Scaling by alpha matches the stored colours
      // and leaves clear pixels untouched.
      const float t = (kBayer[y & 3][x & 3] - 7.5f) / 16.0f * kAmplitude * p[3];
      for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k] + t, 0.0f, p[3]);
    }
  // The pattern is already in the colours, so the conversion is told to add no dither of its own.
  return to_indices(a, tools::Dither::kNone);
}

}  // namespace art
