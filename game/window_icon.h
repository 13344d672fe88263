#pragma once
// The window's icon, drawn at build time by make-icon (the seal of the logo).
#include <cstdint>

namespace game {

inline constexpr int kWindowIconSize = 64;
// RGBA, top row first.
extern const std::uint8_t kWindowIcon[kWindowIconSize * kWindowIconSize * 4];

}  // namespace game
