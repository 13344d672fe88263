#pragma once
// PNG files from 8-bit pixels, top row first: the runner's shots and the tools' pictures.
#include <cstdint>
#include <string>

namespace pc {

enum class PngFormat : std::uint8_t { rgb = 3, rgba = 4 };  // bytes a pixel

// False, with the reason in error, when the file cannot be written whole.
bool write_png(const std::string& path, int width, int height, PngFormat format,
               const std::uint8_t* pixels, std::string& error);

}  // namespace pc
