/*
 * Writes 8-bit RGB or RGBA pixels to a PNG file through libpng. The file is opened first and
 * libpng's two structs are made next; both structs and the file are released on success and
 * failure alike before the result is judged.
 */
#include "hosts/shared/png_write.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

bool write_png(const std::string& path, int width, int height, PngFormat format,
               const std::uint8_t* pixels, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Rows are packed without padding: 100 RGB pixels take 300 bytes, and row y starts at y * 300.
  const std::size_t row_bytes = std::size_t(width) * std::size_t(format);
  bool ok = png && info;
  // With no error handlers given, a failure inside libpng jumps back here with a non-zero value
  // and so takes the else branch.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 format == PngFormat::rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<std::uint8_t*>(pixels + std::size_t(y) * row_bytes));
    }
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  // A full disk shows only when the buffered rest goes out.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    error =
        path + ": cannot be written (" + (closed ? "libpng failed" : std::strerror(errno)) + ")";
    return false;
  }
  return true;
}

}  // namespace pc
