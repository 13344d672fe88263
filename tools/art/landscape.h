#pragma once
// Pieces of the landscape, painted on a canvas: light, hills, trees, water, buildings, the road.
#include "tools/art/paint.h"

namespace art {

// The road's upper edge: the hero's and the monsters' feet stand at about y = 196 on it.
inline constexpr int kRoadTop = 174;

void sky(Canvas& c, int y2, Colour top, Colour horizon);
void sun(Canvas& c, float x, float y, float r, Colour core, Colour halo);
void clouds(Canvas& c, int seed, int count, int y1, int y2, Colour colour, float alpha);
void stars(Canvas& c, int seed, int count, int y2);
// A range of ridges: y = base - height * (a sum of waves).
void hills(Canvas& c, float base, float height, float wavelength, int seed, Colour colour,
           float texture = 0.15f);
void mountains(Canvas& c, float base, float height, int seed, Colour rock, Colour snow);
void round_tree(Canvas& c, float x, float ground, float size, Colour leaves, int seed);
void pine_tree(Canvas& c, float x, float ground, float size, Colour needles);
void house(Canvas& c, float x, float ground, float w, float h, Colour wall, Colour roof);
void fence(Canvas& c, float y, Colour wood);
void flowers(Canvas& c, int seed, int count, int y1, int y2);
void grass(Canvas& c, int y1, int y2, Colour top, Colour bottom, int seed);
void water(Canvas& c, int y1, int y2, Colour near, Colour far, int seed);
// The road from kRoadTop to the bottom, a dirt track, or stone slabs when paved.
void road(Canvas& c, Colour dirt, bool paved, int seed);
// A castle: curtain wall from x1 to x2 standing on `ground`, towers at both ends, a gate in
// the middle when gate_w > 0.
void castle(Canvas& c, float x1, float x2, float ground, float wall_h, float gate_w, Colour stone,
            Colour roof, bool flags);
// A dark band for story text from row y to the bottom, with a thin golden rule.
void story_band(Canvas& c, int y);

}  // namespace art
