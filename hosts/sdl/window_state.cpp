#include "hosts/sdl/window_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/vga.h"

namespace pc {

namespace {

constexpr int kMinWidth = kScreenWidth, kMinHeight = kDisplayHeight, kMaxSide = 32768;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    struct stat st;
    if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0755) != 0) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string window_state_path() {
  std::string config = env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the desktop's base directories say.
  if (config.empty() || config[0] != '/') {
    const std::string home = env("HOME");
    if (home.empty()) return "";
    config = home + "/.config";
  }
  return config + "/riddle-castle/window";
}

WindowState parse_window_state(const std::string& text) {
  WindowState s;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    int a = 0, b = 0;
    if (key == "size" && words >> a >> b && a >= kMinWidth && b >= kMinHeight && a <= kMaxSide &&
        b <= kMaxSide) {
      s.width = a;
      s.height = b;
    } else if (key == "position" && words >> a >> b && a > -kMaxSide && b > -kMaxSide &&
               a < kMaxSide && b < kMaxSide) {
      s.x = a;
      s.y = b;
    } else if (key == "fullscreen" && words >> a && (a == 0 || a == 1)) {
      s.full_screen = a == 1;
    } else if (key == "integer-scale" && words >> a && (a == 0 || a == 1)) {
      s.integer_scale = a == 1;
    }
  }
  return s;
}

std::string format_window_state(const WindowState& s) {
  std::string text = "# Riddle Castle's window as it was left; rewritten when it changes\n";
  if (s.width > 0)
    text += "size " + std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
  if (s.x && s.y) text += "position " + std::to_string(*s.x) + " " + std::to_string(*s.y) + "\n";
  text += "fullscreen " + std::to_string(int(s.full_screen)) + "\n";
  text += "integer-scale " + std::to_string(int(s.integer_scale)) + "\n";
  return text;
}

WindowState load_window_state(const std::string& path) {
  if (path.empty()) return {};
  // Never blocks on a pipe or a device put in its place: only a file holds the state.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[512];
    ssize_t n;
    // A few lines; anything past the first kilobytes is not ours.
    while (text.size() < 4096 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, std::size_t(n));
    }
  }
  ::close(fd);
  return parse_window_state(text);
}

bool save_window_state(const std::string& path, const WindowState& state) {
  if (path.empty()) return false;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0 || !make_directories(path.substr(0, slash))) {
    return false;
  }
  // Something other than a file (or a link) in its place is the player's, and left alone.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  // Written aside, as a new file of our own, and renamed, so that a crash never leaves half a
  // file and nothing that stood under the aside name is written through.
  const std::string temporary = path + ".new";
  unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = format_window_state(state);
  const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pc
