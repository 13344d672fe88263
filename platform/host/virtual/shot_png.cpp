/*
 * Writes one 320 x 200 frame of packed RGB bytes as a PNG through libpng; a build with RC_NO_PNG
 * reports failure and touches no file.
 */
#include "platform/host/virtual/shot_png.h"

#ifndef RC_NO_PNG
#include <png.h>
#endif

#include <cstdio>

namespace pc {

#ifndef RC_NO_PNG
bool write_shot_png(const std::string& path, const std::uint8_t* rgb) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // An error inside libpng jumps back here with a non-zero value and takes the else branch, so the
  // cleanup below runs either way.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 200; ++y) png_write_row(png, const_cast<std::uint8_t*>(rgb + y * 320 * 3));
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}
#else
bool write_shot_png(const std::string&, const std::uint8_t*) {
  return false;
}
#endif

}  // namespace pc
