/*
 * Reads or writes a file in one call, in binary mode so that no newline is translated, and reports
 * failure as false with a message.
 */
#include "tools/core/host_files.h"

#include <cstdio>

namespace tools {

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot be opened";
    return false;
  }
  bytes.clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes.append(buffer, n);
    // Tested after each chunk, so the contents pass the limit by at most one buffer.
    if (bytes.size() > (std::size_t{64} << 20)) {
      std::fclose(f);
      error = path + ": larger than 64 MiB";
      return false;
    }
  }
  std::fclose(f);
  return true;
}

bool write_whole_file(const std::string& path, const void* data, std::size_t size,
                      std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": cannot be created";
    return false;
  }
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // Closing flushes what stdio still holds, so a full disk may show only here; fclose stands first
  // so that it runs even after a failed fwrite.
  if (std::fclose(f) != 0 || !ok) {
    std::remove(path.c_str());
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace tools
