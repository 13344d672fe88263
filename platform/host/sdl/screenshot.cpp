/*
 * Picks a directory for pictures and writes an RGB buffer there as a PNG named by local time. The
 * user's XDG setting comes first, then Pictures under the home directory, each only if it exists,
 * then the working directory. Saving claims an unused name before encoding, and returns the path,
 * or an empty string on failure.
 */
#include "platform/host/sdl/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace pc {

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool is_directory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs: a path, absolute or under $HOME.
std::string user_dirs_pictures(const std::string& home) {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(file, line)) {
    // The prefix test comes first, so back() never sees an empty line.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With HOME=/home/u, $HOME/Pictures drops its first 5 characters and becomes /home/u/Pictures.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

// Opens a file that did not exist; false when `path` does.
std::FILE* create_new(const std::string& path) {
  // O_EXCL makes the existence check and the creation one step, so an earlier picture is never
  // overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) ::close(fd);
  return f;
}

bool write_png(std::FILE* f, const std::uint8_t* rgb, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // libpng reports an error by jumping back here with a nonzero value, which takes the else
  // branch; both ways reach the destroy call.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<std::uint8_t*>(rgb + std::size_t(y) * width * 3));
    }
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

std::string pictures_directory() {
  const std::string home = env("HOME");
  if (!home.empty()) {
    if (const std::string xdg = user_dirs_pictures(home); is_directory(xdg)) return xdg;
    if (is_directory(home + "/Pictures")) return home + "/Pictures";
  }
  char here[4096];
  return getcwd(here, sizeof here) != nullptr ? here : ".";
}

std::string save_screenshot(const std::string& directory, const std::uint8_t* rgb, int width,
                            int height) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = directory + "/riddle-castle-" + stamp;
  // Several in one second get -2, -3...
  for (int n = 1; n < 100; ++n) {
    const std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    std::FILE* f = create_new(path);
    if (f == nullptr) {
      // Only a taken name moves on to the next suffix; any other error ends the attempt.
      if (errno == EEXIST) continue;
      return "";
    }
    const bool written = write_png(f, rgb, width, height);
    // fclose runs even after a failed write, and its result counts because buffered bytes may
    // first meet a full disk there.
    if (std::fclose(f) != 0 || !written) {
      unlink(path.c_str());
      return "";
    }
    return path;
  }
  return "";
}

}  // namespace pc
