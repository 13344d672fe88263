#pragma once
// The riddles of "pass.dat" (two lines each: the question, then four comma-terminated answers and
// the digit of the right one) and the answer choice with the hand cursor.
#include <cstdint>

namespace game {

inline constexpr int kLineBytes = 256;

// The original game's short names (ee, ef, kb, b, ok, spass, mid), kept on purpose.
extern char ee[kLineBytes];  // the current question line
extern char ef[kLineBytes];  // the current answer line
extern std::int16_t kb;      // riddles read from the file
extern std::int16_t b;       // riddles passed
extern std::int16_t ok;      // the number of the right answer

// One whole encounter: the panel, the riddle, the choice; returns once the riddle is solved.
void pass();
// Reads the riddle if it is due, shows it and runs the choice.
void load_pass();
// Types the question of `ee` onto the screen.
void spass();
// length bytes of source from the 1-based position into destination, then a zero byte.
void mid(char* destination, const char* source, std::int16_t position, std::int16_t length);
// The answer choice; a wrong answer ends the program with status 255.
void select();

}  // namespace game
