#pragma once
// Whole files for the host tools. Errors name the file: "PATH: cannot be opened".
#include <cstdint>
#include <string>

namespace tools {

// Files above 64 MiB are refused: no input of these tools is near that.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error);
bool write_whole_file(const std::string& path, const void* data, std::size_t size,
                      std::string& error);

}  // namespace tools
