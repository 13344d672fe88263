#pragma once
// The headless runner's shots: the screen as a 320 x 200 RGB PNG.
#include <cstdint>
#include <string>

namespace pc {

// rgb: 320 x 200 x (r, g, b). False when the file cannot be written, and always in a build
// without libpng (the web build's runner, whose figures are its exit status, time and sound).
bool write_shot_png(const std::string& path, const std::uint8_t* rgb);

}  // namespace pc
