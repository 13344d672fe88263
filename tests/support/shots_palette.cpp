// Apart from the reading of shots, so that tests of the platform alone read them without the
// library's palette.
#include "lib/palette.h"
#include "tests/support/shots.h"

namespace shots {

std::array<std::uint8_t, 3> shown(std::uint8_t colour) {
  std::array<std::uint8_t, 3> rgb{};
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t v = tessera::default_palette[3 * colour + c];
    rgb[c] = static_cast<std::uint8_t>(v << 2 | v >> 4);
  }
  return rgb;
}

}  // namespace shots
