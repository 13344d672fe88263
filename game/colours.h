#pragma once
// The colours the game draws and fades with: indexes of the library's default palette, which
// the game keeps on the display from start-up on.
#include <cstdint>

namespace game {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kDarkRed = 4;
inline constexpr std::uint8_t kWhite = 15;
// The first colours of the gradients that make_str_multi draws (row r of a glyph in first + r):
// yellow-green to green for the story, pale to full green for the riddles' questions, blue
// darkening for the introduction and the wizard's speech.
inline constexpr std::uint8_t kStoryGradient = 80;
inline constexpr std::uint8_t kQuestionGradient = 88;
inline constexpr std::uint8_t kSpeechGradient = 144;

}  // namespace game
