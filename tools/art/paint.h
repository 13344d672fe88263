#pragma once
// Painting scenes by code on an art canvas (320 x 200 for the screen): skies, hills, trees, water,
// buildings and light. Everything is opaque unless painted transparent; the canvas is mapped to the
// default palette with ordered dithering at the end.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "tools/art/art.h"

namespace art {

struct Colour {
  float r, g, b;
};
constexpr Colour rgb(int r, int g, int b) {
  return {r / 255.0f, g / 255.0f, b / 255.0f};
}
Colour mix(Colour a, Colour b, float t);
// Entry i of the default palette: gradients between entries of one ramp stay in that ramp.
Colour pal(int i);

// A reproducible noise in [0, 1) for a pixel and a seed.
float noise(int x, int y, int seed);
// Smooth noise over a grid of `cell` pixels.
float smooth_noise(float x, float y, int cell, int seed);

class Canvas {
 public:
  // Opaque black; 320 x 200 is the screen.
  explicit Canvas(int width = 320, int height = 200);
  Art& art() { return art_; }
  const Art& art() const { return art_; }
  void set(int x, int y, Colour c, float alpha = 1.0f);
  void clear_all();
  void gradient(int y1, int y2, Colour top, Colour bottom);  // full width rows
  // Through the colours at evenly spaced rows from y1 to y2.
  void gradient(int y1, int y2, std::initializer_list<Colour> stops);
  void rect(int x1, int y1, int x2, int y2, Colour c, float alpha = 1.0f);
  void ellipse(float cx, float cy, float rx, float ry, Colour c, float alpha = 1.0f);
  // Soft disc: alpha falling from `alpha` at the centre to 0 at radius r.
  void glow(float cx, float cy, float r, Colour c, float alpha);
  void polygon(const float* xy, int points, Colour c, float alpha = 1.0f);
  // Fills every column from the curve y = top(x) down to row y2.
  void below(const std::function<float(float)>& top, int y2, Colour c, float alpha = 1.0f);
  void line(float x1, float y1, float x2, float y2, float width, Colour c, float alpha = 1.0f);
  // Darkens (amount < 0) or lightens every painted pixel of the rows by a noise texture.
  void texture(int x1, int y1, int x2, int y2, float amount, int cell, int seed);
  void stamp(const Art& a, int x, int y) { compose(art_, a, x, y); }

 private:
  Art art_;
};

// Ordered dither into the default palette; transparent pixels become 255.
std::vector<std::uint8_t> to_page(const Canvas& c);

}  // namespace art
