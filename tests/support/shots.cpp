/*
 * Decodes PNG shots to RGB bytes through libpng's simplified API and computes the matching colours
 * from the default palette.
 */
#include "tests/support/shots.h"

#include <png.h>

#include "lib/palette.h"

namespace shots {

std::vector<std::uint8_t> read(const std::string& path, unsigned width, unsigned height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set before PNG_IMAGE_SIZE, which depends on it: 320 x 200 x 3 = 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (image.width != width || image.height != height ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  return rgb;
}

std::array<std::uint8_t, 3> shown(std::uint8_t colour) {
  std::array<std::uint8_t, 3> rgb{};
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t v = tessera::default_palette[3 * colour + c];
    // The top two bits are repeated at the bottom, so 63 becomes 255 and 32 becomes 130.
    rgb[c] = static_cast<std::uint8_t>(v << 2 | v >> 4);
  }
  return rgb;
}

}  // namespace shots
