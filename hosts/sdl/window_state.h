#pragma once
#include "platform/requires_cxx20.h"
// How the player left the window, kept between runs in the desktop's config directory.
#include <optional>
#include <string>

namespace pc {

// The window's size, place and modes, as kept.
struct WindowState {
  int width = 0, height = 0;  // the window's size out of full screen; 0: none kept
  std::optional<int> x = std::nullopt, y = std::nullopt;  // its position on the desktop
  bool full_screen = false;
  bool integer_scale = false;

  bool operator==(const WindowState&) const = default;
};

// $XDG_CONFIG_HOME/riddle-castle/window (default ~/.config/...); empty when neither is set.
std::string window_state_path();

// The state kept in `path`; a missing or unreadable file, or lines that make no sense, leave the
// defaults.
WindowState load_window_state(const std::string& path);
WindowState parse_window_state(const std::string& text);
std::string format_window_state(const WindowState& state);

// Writes the state, making its directory; false when that cannot be done (the game goes on).
bool save_window_state(const std::string& path, const WindowState& state);

}  // namespace pc
