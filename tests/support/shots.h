#pragma once
// The runner's shots read back: 320 x 200 RGB, and the colours of the default palette as a shot
// shows them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shots {

// Three bytes a pixel, top row first; empty when the file is missing or not a PNG of that size
// (a shot of text mode is 640 x 400).
std::vector<std::uint8_t> read(const std::string& path, unsigned width = 320,
                               unsigned height = 200);

// Colour c of the default palette: its 6-bit DAC values widened to 8 bits as the runner does.
std::array<std::uint8_t, 3> shown(std::uint8_t colour);

// The RGB of pixel (x, y) of a shot read above.
inline std::array<std::uint8_t, 3> at(const std::vector<std::uint8_t>& shot, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * 320 + x) * 3;
  return {shot[i], shot[i + 1], shot[i + 2]};
}

}  // namespace shots
