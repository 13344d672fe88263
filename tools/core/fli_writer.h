#pragma once
// FLI animation files (320 x 200, 256 colours) from whole frames of colour indices, as the
// library's player reads them: a colour chunk wherever the palette changes (always on the first
// frame), then each frame whole, run-length coded, or raw where the coding would not be smaller.
#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct FliFrame {
  std::vector<std::uint8_t> pixels;         // 64000 colour indices, top row first
  std::array<std::uint8_t, 768> palette{};  // components 0 to 63
};

// speed: the frame delay in units of 1/70 s (the player waits speed x 15 ms).
std::vector<std::uint8_t> fli_file(const std::vector<FliFrame>& frames, std::uint16_t speed);

}  // namespace tools
