#pragma once
// The riddle source (UTF-8) and the riddle file the game reads (Johab): two lines a riddle,
// the question, then four answers each followed by a comma and the digit of the right one.
//
// Source: `# comment` lines and blank lines are skipped; `[monsters]` and `[wizard]` open the
// two sections; a riddle is its question line, then a line `a1 | a2 | a3 | a4 | N`.
#include <string>
#include <vector>

namespace tools {

struct Riddle {
  int line = 0;            // of the question in the source
  std::string question;    // Johab, laid out for the screen
  std::string answers[4];  // Johab
  int right = 0;
};

struct RiddleRules {
  int monsters = 37;
  int wizard = 8;
};

// The screen lines that the game's question writer makes of a Johab question: 1 unit a byte,
// 2 for a space, a line ending after the byte that brings it to 32 units.
std::vector<std::string> question_lines(const std::string& johab);

// Pads the question with spaces so that the screen lines end between words.
std::string lay_out_question(const std::vector<std::string>& johab_words);

// Pixel width of a Johab text: 16 a syllable, 8 a one-byte character.
int text_width(const std::string& johab);

// Parses and checks the source; on the first broken rule returns false with
// "NAME:LINE: what is wrong" in error.
bool parse_riddles(const std::string& source, const std::string& name, const RiddleRules& rules,
                   std::vector<Riddle>& out, std::string& error);

// The bytes of the riddle file.
std::string riddle_file(const std::vector<Riddle>& riddles);

}  // namespace tools
