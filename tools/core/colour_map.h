#pragma once
// Mapping RGBA pixels to the colour indices of a palette (768 bytes, components 0 to 63).
// Pixels with alpha below 128 become the transparent colour 255; the others the nearest of
// colours 0 to 254, so that no opaque pixel turns transparent.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/core/png_io.h"

namespace tools {

inline constexpr std::uint8_t kTransparent = 255;

enum class Dither { kNone, kOrdered, kDiffuse };
bool parse_dither(const std::string& name, Dither& out);  // none, ordered, diffuse

std::uint8_t expand_component(std::uint8_t six_bit);  // 0..63 to 0..255

std::vector<std::uint8_t> map_colours(const Rgba& image, const std::uint8_t* palette,
                                      Dither dither);
// Indices back to RGBA through the palette; 255 becomes a fully transparent pixel.
Rgba indices_to_rgba(const std::uint8_t* indices, int width, int height,
                     const std::uint8_t* palette);

}  // namespace tools
