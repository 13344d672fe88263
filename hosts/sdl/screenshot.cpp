/*
 * Finds a directory for pictures and writes RGB pixels there as a PNG under a name not yet taken.
 * pictures_directory tries the environment, then the user-dirs file, then a folder under HOME,
 * taking the first that exists; the fallback is returned unchecked. save_screenshot first claims a
 * name by creating an empty file, then has write_png fill it.
 */
#include "hosts/sdl/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "hosts/shared/png_write.h"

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
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    // A line that is just the key also ends in a quote; the length then wraps to npos and substr
    // yields an empty value, which is passed over below.
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

// Makes a new empty file; false when `path` exists or cannot be made, with errno.
bool create_new(const std::string& path) {
  // O_EXCL makes the check and the creation one step, so an existing picture is never overwritten,
  // even when two programs pick the same name at once.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::string pictures_directory(const std::string& fallback) {
  // An unset variable gives an empty string, whose set[0] is the terminating null, so the test
  // simply fails.
  if (const std::string set = env("XDG_PICTURES_DIR"); set[0] == '/' && is_directory(set)) {
    return set;
  }
  const std::string home = env("HOME");
  if (!home.empty()) {
    if (const std::string xdg = user_dirs_pictures(home); is_directory(xdg)) return xdg;
    if (is_directory(home + "/Pictures")) return home + "/Pictures";
  }
  return fallback;
}

std::string save_screenshot(const std::string& directory, const std::uint8_t* rgb, int width,
                            int height, std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = directory + "/riddle-castle-" + stamp;
  // Several in one second get -2, -3...
  for (int n = 1; n < 100; ++n) {
    std::string path = base;
    if (n > 1) path += '-' + std::to_string(n);
    path += ".png";
    if (!create_new(path)) {
      // Just a taken name is worth another suffix; other errors, such as a missing directory, end
      // the search with their reason.
      if (errno == EEXIST) continue;
      error = std::strerror(errno);
      return "";
    }
    if (!write_png(path, width, height, PngFormat::rgb, rgb, error)) {
      // The claimed file is removed, so a failed write leaves no empty or partial picture behind.
      unlink(path.c_str());
      return "";
    }
    return path;
  }
  error = "a hundred screenshots in this second already";
  return "";
}

}  // namespace pc
