/*
 * Decodes a PNG through libpng's simplified API, which converts the file's own colour type to
 * packed 8-bit RGB.
 */
#include "tests/support/shots.h"

#include <png.h>

namespace shots {

std::vector<std::uint8_t> read(const std::string& path, unsigned width, unsigned height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (image.width != width || image.height != height ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    // After a size mismatch the finishing read has not run, so libpng's state is still held here.
    png_image_free(&image);
    return {};
  }
  return rgb;
}

}  // namespace shots
