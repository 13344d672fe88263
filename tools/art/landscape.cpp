/*
 * Paints the pieces of a landscape, from sky and hills to trees, houses and a castle, onto a
 * Canvas. Each function draws directly over what is there, so a scene has to be built from back to
 * front, and within a function the order of the shapes matters just as much. Many pieces assume a
 * screen of 320 x 200 and run to column 319 or row 199. Scattered details take their place and
 * size from noise, read as a fraction from 0 to 1, with a different number in its arguments for
 * each property so that these vary separately. Rows grow downwards, so heights are subtracted from
 * the ground line.
 */
#include "tools/art/landscape.h"

#include <cmath>

namespace art {

void sky(Canvas& c, int y2, Colour top, Colour horizon) {
  c.gradient(0, y2, top, horizon);
  c.rect(0, y2 + 1, 319, 199, horizon);  // whatever the land leaves open
}

void sun(Canvas& c, float x, float y, float r, Colour core, Colour halo) {
  // The halo reaches four radii out and is drawn first, so the disc stays crisp on top of it.
  c.glow(x, y, r * 4, halo, 0.6f);
  c.ellipse(x, y, r, r, core);
}

void clouds(Canvas& c, int seed, int count, int y1, int y2, Colour colour, float alpha) {
  for (int i = 0; i < count; ++i) {
    // Centres range from -10 to 330, so a cloud may be cut by either side of the screen.
    const float x = noise(i, 1, seed) * 340 - 10, y = y1 + noise(i, 2, seed) * (y2 - y1);
    const float w = 18 + noise(i, 3, seed) * 26;
    for (int k = 0; k < 5; ++k) {
      // Five overlapping puffs sit from -0.7 w to 0.7 w around the centre, with the odd ones
      // larger: for w = 20 their radii are 13 and 11.
      const float dx = (k - 2) * w * 0.35f, r = w * (0.35f + 0.25f * (k % 2 ? 1.2f : 0.8f));
      c.ellipse(x + dx, y - r * 0.3f, r, r * 0.55f, colour, alpha);
    }
    // A wide, flat ellipse in a bluer tone shades the underside.
    c.ellipse(x, y + 1, w * 1.1f, w * 0.2f, mix(colour, rgb(150, 170, 200), 0.4f), alpha * 0.5f);
  }
}

void stars(Canvas& c, int seed, int count, int y2) {
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(noise(i, 5, seed) * 320),
              y = static_cast<int>(noise(i, 6, seed) * y2);
    const float b = 0.5f + 0.5f * noise(i, 7, seed);
    c.set(x, y, rgb(255, 255, 220), b);
    // Only stars whose noise is above 0.84 get the four fainter pixels that make a small cross.
    if (b > 0.92f) {
      c.set(x - 1, y, rgb(255, 255, 220), 0.5f), c.set(x + 1, y, rgb(255, 255, 220), 0.5f);
      c.set(x, y - 1, rgb(255, 255, 220), 0.5f), c.set(x, y + 1, rgb(255, 255, 220), 0.5f);
    }
  }
}

void hills(Canvas& c, float base, float height, float wavelength, int seed, Colour colour,
           float texture) {
  // The seed shifts the phases of the two waves, so ranges with different seeds do not run
  // parallel.
  const float p1 = noise(seed, 1, 9) * 6.28f, p2 = noise(seed, 2, 9) * 6.28f;
  c.below(
      [&](float x) {
        // The second wave is 2.5 times as fast as the first and breaks its regularity. Together
        // they keep the crest between 1.3 heights above the base and 0.1 below it: for base 100
        // and height 20, rows 74 to 102.
        return base - height * (0.6f + 0.4f * std::sin(x / wavelength * 6.28f + p1)) -
               height * 0.3f * std::sin(x / wavelength * 15.7f + p2);
      },
      199, colour);
  // Starts 1.8 heights above the base, beyond the highest possible crest, so the whole slope gets
  // its grain.
  if (texture > 0) c.texture(0, static_cast<int>(base - 1.8f * height), 319, 199, texture, 6, seed);
}

void mountains(Canvas& c, float base, float height, int seed, Colour rock, Colour snow) {
  // Starts one step left of the screen and ends at its right edge or past it, so that the range is
  // not seen to stop at either side.
  for (int i = -1; i < 6; ++i) {
    const float px = i * 64 + noise(i, 1, seed) * 40,
                ph = height * (0.6f + 0.4f * noise(i, 2, seed));
    const float w = 50 + noise(i, 3, seed) * 30;
    // Points are stored as x, y pairs, and polygon takes the number of points, not of floats.
    const float peak[6] = {px - w, base, px, base - ph, px + w, base};
    c.polygon(peak, 3, rock);
    // The side away from the light is darker.
    const float shade[6] = {px, base - ph, px + w, base, px + w * 0.2f, base};
    c.polygon(shade, 3, mix(rock, rgb(20, 20, 40), 0.35f));
    // The side corners lie on the slopes, since 0.22 of the half-width goes with 0.22 of the
    // height. For w = 50 and ph = 100 they are 11 pixels out and 22 rows below the peak, while the
    // last point sags to 28 rows.
    const float cap[8] = {px - w * 0.22f, base - ph * 0.78f, px,     base - ph,
                          px + w * 0.22f, base - ph * 0.78f, px + 2, base - ph * 0.72f};
    c.polygon(cap, 4, snow);
  }
  c.texture(0, static_cast<int>(base - height), 319, static_cast<int>(base), 0.12f, 4, seed);
}

// Here x is the middle of the trunk and ground the row of its foot. The crown is built in layers,
// dark, plain and light, each higher on average than the one before, so the shade is left showing
// below.
void round_tree(Canvas& c, float x, float ground, float size, Colour leaves, int seed) {
  c.rect(static_cast<int>(x - size * 0.08f), static_cast<int>(ground - size * 0.55f),
         static_cast<int>(x + size * 0.08f), static_cast<int>(ground), rgb(96, 60, 30));
  const Colour dark = mix(leaves, rgb(0, 20, 0), 0.45f),
               light = mix(leaves, rgb(200, 240, 120), 0.3f);
  for (int k = 0; k < 7; ++k) {
    const float dx = (noise(k, 1, seed) - 0.5f) * size * 0.6f,
                dy = (noise(k, 2, seed) - 0.5f) * size * 0.4f;
    c.ellipse(x + dx, ground - size * 0.75f + dy, size * 0.3f, size * 0.27f, dark);
  }
  for (int k = 0; k < 5; ++k) {
    // The offsets 0.55 and 0.6 push these blobs slightly left and up on average, towards the
    // highlight.
    const float dx = (noise(k, 3, seed) - 0.55f) * size * 0.5f,
                dy = (noise(k, 4, seed) - 0.6f) * size * 0.35f;
    c.ellipse(x + dx, ground - size * 0.8f + dy, size * 0.22f, size * 0.2f, leaves);
  }
  c.ellipse(x - size * 0.12f, ground - size * 0.95f, size * 0.12f, size * 0.1f, light, 0.8f);
}

void pine_tree(Canvas& c, float x, float ground, float size, Colour needles) {
  c.rect(static_cast<int>(x - size * 0.05f), static_cast<int>(ground - size * 0.2f),
         static_cast<int>(x + size * 0.05f), static_cast<int>(ground), rgb(80, 50, 26));
  // Four tiers from the bottom up, each overlapping the tip of the one below. For size 100 the
  // lowest spans 15 to 70 above the ground and is 36 wide to each side, the top one 75 to 130 and
  // 15, so the tree is taller than its size.
  for (int k = 0; k < 4; ++k) {
    const float top = ground - size * (0.45f + 0.2f * k) - size * 0.25f;
    const float bottom = ground - size * (0.15f + 0.2f * k);
    const float w = size * (0.36f - 0.07f * k);
    const float left[6] = {x - w, bottom, x, top, x, bottom};
    const float right[6] = {x, top, x + w, bottom, x, bottom};
    c.polygon(left, 3, mix(needles, rgb(200, 230, 150), 0.15f));
    c.polygon(right, 3, mix(needles, rgb(0, 10, 10), 0.35f));
  }
}

// Unlike the trees, a house is placed by its left wall, and h is the wall without the roof. With w
// = 50 and h = 30 the ridge is 51 above the ground and the eaves stick out 9 on both sides.
void house(Canvas& c, float x, float ground, float w, float h, Colour wall, Colour roof) {
  c.rect(static_cast<int>(x), static_cast<int>(ground - h), static_cast<int>(x + w),
         static_cast<int>(ground), wall);
  // The right 30 percent is darkened as the side in shadow.
  c.rect(static_cast<int>(x + w * 0.7f), static_cast<int>(ground - h), static_cast<int>(x + w),
         static_cast<int>(ground), mix(wall, rgb(40, 30, 30), 0.25f));
  // A roof with curved eaves.
  const float r[8] = {x - w * 0.18f, ground - h + 1,         x + w * 0.2f,  ground - h - w * 0.42f,
                      x + w * 0.8f,  ground - h - w * 0.42f, x + w * 1.18f, ground - h + 1};
  c.polygon(r, 4, roof);
  c.line(x - w * 0.18f, ground - h + 1, x + w * 1.18f, ground - h + 1, 2,
         mix(roof, rgb(0, 0, 0), 0.4f));
  c.rect(static_cast<int>(x + w * 0.38f), static_cast<int>(ground - h * 0.55f),
         static_cast<int>(x + w * 0.58f), static_cast<int>(ground), rgb(90, 55, 30));
  c.rect(static_cast<int>(x + w * 0.1f), static_cast<int>(ground - h * 0.7f),
         static_cast<int>(x + w * 0.28f), static_cast<int>(ground - h * 0.45f), rgb(250, 230, 150));
}

void fence(Canvas& c, float y, Colour wood) {
  for (int x = 3; x < 320; x += 14)
    c.rect(x, static_cast<int>(y - 12), x + 2, static_cast<int>(y), wood);
  // The rails come after the posts and run across them over the full width.
  c.rect(0, static_cast<int>(y - 9), 319, static_cast<int>(y - 8), wood);
  c.rect(0, static_cast<int>(y - 4), 319, static_cast<int>(y - 3), wood);
}

void flowers(Canvas& c, int seed, int count, int y1, int y2) {
  const Colour petals[5] = {rgb(252, 90, 90), rgb(252, 240, 90), rgb(250, 250, 250),
                            rgb(240, 120, 230), rgb(120, 160, 252)};
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(noise(i, 1, seed) * 320),
              y = y1 + static_cast<int>(noise(i, 2, seed) * (y2 - y1));
    // The remainder maps a noise value of exactly 1, which would give index 5, back to the first
    // colour.
    const Colour p = petals[static_cast<int>(noise(i, 3, seed) * 5) % 5];
    c.set(x, y + 1, rgb(30, 110, 20));
    c.set(x, y, p), c.set(x - 1, y, p), c.set(x + 1, y, p), c.set(x, y - 1, p);
  }
}

void grass(Canvas& c, int y1, int y2, Colour top, Colour bottom, int seed) {
  c.gradient(y1, y2, top, bottom);
  c.texture(0, y1, 319, y2, 0.18f, 3, seed);
  for (int i = 0; i < 500; ++i) {
    const int x = static_cast<int>(noise(i, 8, seed) * 320),
              y = y1 + static_cast<int>(noise(i, 9, seed) * (y2 - y1));
    // Blades rise three rows and lean at most 1.5 pixels either way. Those near y1 stick out above
    // the field and roughen its upper edge.
    c.line(x, y, x + (noise(i, 10, seed) - 0.5f) * 3, y - 3, 1, mix(top, rgb(0, 40, 0), 0.5f),
           0.7f);
  }
}

void water(Canvas& c, int y1, int y2, Colour near, Colour far, int seed) {
  // The far colour goes first because the top row is the most distant.
  c.gradient(y1, y2, far, near);
  for (int i = 0; i < 90; ++i) {
    const float y = y1 + noise(i, 1, seed) * (y2 - y1), x = noise(i, 2, seed) * 320;
    // Glints grow from 4 pixels at the far edge to 14 at the near one, which suggests depth. The
    // lower bound of 1 prevents a division by zero when the water is a single row.
    const float len = 4 + 10 * (y - y1) / std::max(1, y2 - y1);
    c.line(x, y, x + len, y, 1, rgb(230, 250, 255), 0.8f);
  }
}

void road(Canvas& c, Colour dirt, bool paved, int seed) {
  const Colour edge = mix(dirt, rgb(40, 30, 20), 0.45f);
  // The upper edge waves by 1.5 rows around kRoadTop, and the seed shifts the wave.
  c.below([&](float x) { return kRoadTop + 1.5f * std::sin(x / 37.0f + seed); }, 199, dirt);
  c.texture(0, kRoadTop - 2, 319, 199, 0.16f, 3, seed);
  if (paved) {
    for (int row = 0; row < 4; ++row) {
      const int y = kRoadTop + 3 + row * 7;
      c.rect(0, y, 319, y, edge, 0.7f);
      // Joints are 22 apart, and odd rows start at 11, so they fall in the middle of the stones
      // above and below.
      for (int x = (row % 2) * 11; x < 320; x += 22) c.rect(x, y, x, y + 6, edge, 0.6f);
    }
  } else {
    for (int i = 0; i < 70; ++i) {
      const float x = noise(i, 1, seed) * 320, y = kRoadTop + 4 + noise(i, 2, seed) * 22;
      c.ellipse(x, y, 1.5f, 1.0f, mix(dirt, rgb(240, 230, 210), 0.35f));
      // One dark pixel beneath each pebble serves as its shadow.
      c.set(static_cast<int>(x), static_cast<int>(y) + 1, edge);
    }
  }
  // Repeats the wave of the road's surface one row higher, so the two formulas must change
  // together. It is drawn last, over texture and stones. At its lowest the wave is at kRoadTop +
  // 0.5, still above the band's lower end, so the edge does not break off.
  c.below([&](float x) { return kRoadTop + 1.5f * std::sin(x / 37.0f + seed) - 1; }, kRoadTop + 1,
          edge, 0.8f);
}

// x1 and x2 are the ends of the wall and also the middles of the two towers, so the castle is
// wider than x2 - x1. Roofs and flags rise well above wall_h, which measures the wall only.
void castle(Canvas& c, float x1, float x2, float ground, float wall_h, float gate_w, Colour stone,
            Colour roof, bool flags) {
  const Colour dark = mix(stone, rgb(10, 10, 30), 0.4f);
  const float top = ground - wall_h;
  c.rect(static_cast<int>(x1), static_cast<int>(top), static_cast<int>(x2),
         static_cast<int>(ground), stone);
  // Teeth and gaps are equally wide, at least 3 pixels. The - 1 below is there because rect
  // includes its last column: a tooth of 3 covers x to x + 2.
  const float merlon = std::max(3.0f, wall_h * 0.08f);
  for (float x = x1; x < x2; x += merlon * 2)
    c.rect(static_cast<int>(x), static_cast<int>(top - merlon), static_cast<int>(x + merlon - 1),
           static_cast<int>(top), stone);
  // Courses of stone.
  for (float y = top + 4; y < ground; y += 5)
    c.rect(static_cast<int>(x1), static_cast<int>(y), static_cast<int>(x2), static_cast<int>(y),
           dark, 0.35f);
  // For a wall of 30 the towers are 13.5 wide and rise 15 above it, with a cone of about 15 on
  // top.
  const float tw = std::max(8.0f, wall_h * 0.45f);
  for (float tx : {x1 - tw * 0.5f, x2 - tw * 0.5f}) {
    const float tt = top - wall_h * 0.5f;
    c.rect(static_cast<int>(tx), static_cast<int>(tt), static_cast<int>(tx + tw),
           static_cast<int>(ground), stone);
    c.rect(static_cast<int>(tx + tw * 0.65f), static_cast<int>(tt), static_cast<int>(tx + tw),
           static_cast<int>(ground), dark, 0.6f);
    const float cone[6] = {tx - tw * 0.15f, tt, tx + tw * 0.5f, tt - tw * 1.1f,
                           tx + tw * 1.15f, tt};
    c.polygon(cone, 3, roof);
    c.rect(static_cast<int>(tx + tw * 0.4f), static_cast<int>(tt + wall_h * 0.2f),
           static_cast<int>(tx + tw * 0.6f), static_cast<int>(tt + wall_h * 0.2f + tw * 0.4f),
           rgb(30, 20, 40));
    if (flags) {
      // The pole stands on the tip of the cone, so these must match the cone's middle point.
      const float fx = tx + tw * 0.5f, fy = tt - tw * 1.1f;
      c.line(fx, fy, fx, fy - tw * 0.6f, 1, rgb(60, 40, 20));
      const float f[6] = {fx + 1,          fy - tw * 0.6f, fx + tw * 0.55f,
                          fy - tw * 0.48f, fx + 1,         fy - tw * 0.36f};
      c.polygon(f, 3, rgb(230, 40, 40));
    }
  }
  // A width of 0 leaves the gate out. Otherwise its top is a half circle on a rectangle: with wall
  // 30 and gate 12 the opening is 21 high, 15 straight and 6 round.
  if (gate_w > 0) {
    const float gx = (x1 + x2) / 2, gh = wall_h * 0.7f;
    c.rect(static_cast<int>(gx - gate_w / 2), static_cast<int>(ground - gh + gate_w / 2),
           static_cast<int>(gx + gate_w / 2), static_cast<int>(ground), rgb(25, 15, 10));
    c.ellipse(gx, ground - gh + gate_w / 2, gate_w / 2, gate_w / 2, rgb(25, 15, 10));
  }
}

void story_band(Canvas& c, int y) {
  // Fills down to the last row; the two border lines follow because the gradient would cover them.
  c.gradient(y, 199, rgb(16, 12, 40), rgb(4, 4, 12));
  c.rect(0, y, 319, y, rgb(200, 160, 60));
  c.rect(0, y + 1, 319, y + 1, rgb(90, 70, 30));
}

}  // namespace art
