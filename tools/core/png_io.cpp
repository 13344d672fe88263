/*
 * Moves PNG files in and out of Rgba: reading goes through libpng's simplified API, writing
 * through pc::write_png after a check of the buffer size.
 */
#include "tools/core/png_io.h"

#include <png.h>

#include <cstring>

#include "hosts/shared/png_write.h"

namespace tools {

bool read_png(const std::string& path, Rgba& image, std::string& error) {
  png_image png;
  // The simplified API wants the struct zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = path + ": not a readable PNG (" + png.message + ")";
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // Refused before the pixels are allocated; 4096 x 4096 of them take 64 MiB. The read stops
  // halfway here, so png_image_free must release what libpng holds.
  if (png.width > 4096 || png.height > 4096) {
    png_image_free(&png);
    error = path + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels is too large";
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    error = path + ": broken PNG (" + png.message + ")";
    png_image_free(&png);
    return false;
  }
  return true;
}

bool write_png(const std::string& path, const Rgba& image, std::string& error) {
  // pc::write_png gets a bare pointer without a length, so a buffer of the wrong size must be
  // stopped here.
  if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    error = path + ": the picture does not hold its " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + " pixels";
    return false;
  }
  return pc::write_png(path, image.width, image.height, pc::PngFormat::rgba, image.pixels.data(),
                       error);
}

}  // namespace tools
