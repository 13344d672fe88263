// The web build's headless runner (under node, for the play-through comparison) writes no PNG:
// libpng stays out of the WebAssembly build, and its shots say so.
#include "hosts/shared/png_write.h"

namespace pc {

bool write_png(const std::string& path, int, int, PngFormat, const std::uint8_t*,
               std::string& error) {
  error = "cannot write " + path + ": this build of the runner writes no PNG";
  return false;
}

}  // namespace pc
