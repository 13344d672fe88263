#pragma once
// Speaker effects; both block the program until the sound is over.
#include <cstdint>

namespace game {

// One tone of ms milliseconds, then silence.
void beep(std::int16_t hz, std::int16_t ms);
// Pattern 1 to 5; any other number plays nothing. make is the original game's name, kept on
// purpose.
void make(std::int16_t pattern);

}  // namespace game
