#pragma once
// PNG files as 8-bit RGBA pixels, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Rgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel
};

bool read_png(const std::string& path, Rgba& image, std::string& error);
// Written by the runner's own PNG writer (hosts/shared/png_write.h).
bool write_png(const std::string& path, const Rgba& image, std::string& error);

}  // namespace tools
