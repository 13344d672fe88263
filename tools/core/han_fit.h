#pragma once
// Recovering the component font from precomposed syllables, and measuring how close the
// composed drawings come to them.
#include <string>
#include <vector>

#include "tools/core/han_font.h"
#include "tools/core/unifont.h"

namespace tools {

// The 11172 precomposed syllables U+AC00..U+D7A3 of a .hex font, all 16 wide.
bool reference_syllables(const HexFont& font, std::vector<Glyph>& out, std::string& error);

// Components that minimise the total number of pixels by which the composed drawings differ
// from the reference, found pixel by pixel until no pixel change lowers the total.
HanFont fit_han_font(const std::vector<Glyph>& reference);

struct Composition {
  int exact = 0;               // syllables drawn exactly as the reference
  double mean_difference = 0;  // differing pixels per syllable
  int min_distance = 0;        // between the drawings of two different syllables
  int closest_a = 0, closest_b = 0;
};
Composition measure_composition(const std::vector<Glyph>& drawn,
                                const std::vector<Glyph>& reference);

}  // namespace tools
