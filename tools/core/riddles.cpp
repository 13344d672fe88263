/*
 * Turns a riddle source into checked riddles, and those into the text of the riddle file.
 * parse_riddles walks the lines, enters sections and pairs a question line with the answer line
 * after it; read_question and read_answers convert the text to Johab and hold it against the
 * limits of the screen and the file. The layout rests on question_lines, which splits a question
 * as the screen would: lay_out_question consults it after each word, and the final checks use it
 * again. riddle_file checks nothing, so it needs riddles that have passed parse_riddles.
 */
#include "tools/core/riddles.h"

#include <utility>

#include "tools/core/johab.h"

namespace tools {
namespace {

constexpr int kLineUnits = 32;      // the question writer ends a line at 32 units
constexpr int kMaxScreenLines = 2;  // the answers stand below the second line
constexpr std::size_t kMaxAnswerBytes = 39;
constexpr std::size_t kMaxQuestionBytes = 254;  // a line is read with its newline in 255
// Answers 1 and 3 start at column 70 with 90 pixels of room, answers 2 and 4 at column 160 with
// 160. Five syllables take 80 pixels and fit the narrow room, six take 96 and do not.
constexpr int kAnswerX[4] = {70, 160, 70, 160};
constexpr int kAnswerEnd[4] = {160, 320, 160, 320};  // first column past the answer's room

int units(unsigned char c) {
  return c == ' ' ? 2 : 1;
}

std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// Only what the fonts can draw: printable ASCII and the Hangul syllables.
bool drawable(const std::string& utf8, std::string& why) {
  std::vector<char32_t> cps;
  if (!decode_utf8(utf8, cps)) {
    why = "is not UTF-8";
    return false;
  }
  for (char32_t c : cps) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xAC00 && c <= 0xD7A3)) continue;
    why = "holds a character the fonts cannot draw (U+" + code_point(c) + ")";
    return false;
  }
  return true;
}

// True when a screen line of the question ends between the two bytes of a syllable.
bool splits_syllable(const std::string& johab) {
  // A lead byte (0x80 or above) steps over two bytes, so a line that ends on one pushes i past its
  // end. The first such line returns at once, so a line that is examined starts on a syllable
  // boundary.
  for (const std::string& line : question_lines(johab)) {
    std::size_t i = 0;
    while (i < line.size()) i += static_cast<unsigned char>(line[i]) >= 0x80 ? 2 : 1;
    if (i > line.size()) return true;
  }
  return false;
}

// True when every byte of text can start on the screen line that already holds w units. The test
// stands before the addition because a byte may reach unit 32 but not start there: from 28, a
// space and two letters end at 32 and fit, a third letter does not.
bool fits(int w, const std::string& text) {
  for (unsigned char c : text) {
    if (w >= kLineUnits) return false;
    w += units(c);
  }
  return true;
}

int cost(const std::string& text) {
  int w = 0;
  for (unsigned char c : text) w += units(c);
  return w;
}

// Units taken on the screen line that the next byte would go to.
int open_units(const std::string& johab, const std::vector<std::string>& lines) {
  if (johab.empty()) return 0;
  const int w = cost(lines.back());
  // A full line counts as 0, since the next byte opens a new one.
  return w >= kLineUnits ? 0 : w;
}

}  // namespace

// A space at unit 31 still belongs to its line and brings it to 33. A text that ends just where a
// line is full gets no empty line after it, while an empty text gives one empty line, so the
// result has at least one element.
std::vector<std::string> question_lines(const std::string& johab) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (true) {
    std::string line;
    int w = 0;
    bool ended = false;
    while (w <= kLineUnits - 1) {
      if (i >= johab.size() || johab[i] == '\n') {
        ended = true;
        break;
      }
      const unsigned char c = johab[i++];
      w += units(c);
      line.push_back(static_cast<char>(c));
    }
    lines.push_back(line);
    if (ended || i >= johab.size() || johab[i] == '\n') break;
  }
  return lines;
}

// Places the words greedily. After each one w is measured anew from the whole text, because a word
// longer than a line wraps and leaves only its tail on the open line. At w 26 a six-letter word
// does not fit after its space, so three spaces fill the line to 32 and the word opens the next.
std::string lay_out_question(const std::vector<std::string>& words) {
  std::string out;
  int w = 0;
  for (const std::string& word : words) {
    // At w 0 there is nothing to separate: the text is empty, or the last word filled its line
    // exactly.
    const std::string piece = w > 0 ? " " + word : word;
    if (w == 0 || fits(w, piece)) {
      out += piece;
    } else {
      // Spaces to the end of the screen line; the word starts the next one.
      while (w < kLineUnits) out += ' ', w += 2;
      out += word;
    }
    w = open_units(out, question_lines(out));
  }
  return out;
}

int text_width(const std::string& johab) {
  int width = 0;
  for (std::size_t i = 0; i < johab.size();) {
    const bool syllable = static_cast<unsigned char>(johab[i]) >= 0x80;
    width += syllable ? 16 : 8;
    i += syllable ? 2 : 1;
  }
  return width;
}

namespace {

// The steps of parse_riddles: each reads one source line and returns what is wrong with it,
// or nothing.

enum Section { kNone, kMonsters, kWizard };

// The source's lines without their line ends (a last empty one after a final newline).
std::vector<std::string> source_lines(const std::string& source) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string enter_section(const std::string& heading, Section& section) {
  // A section opens once and in this order. The riddle file has no marker between the two groups,
  // so their order is what tells them apart there.
  if (heading == "[monsters]" && section == kNone) {
    section = kMonsters;
  } else if (heading == "[wizard]" && section == kMonsters) {
    section = kWizard;
  } else {
    return "unexpected section " + heading + " ([monsters] comes first, then [wizard])";
  }
  return {};
}

// The question in Johab, laid out so that its screen lines end between words.
std::string read_question(const std::string& text, Riddle& riddle) {
  std::string why;
  if (!drawable(text, why)) return "the question " + why;
  std::vector<std::string> words;
  std::size_t a = 0;
  // Runs of spaces yield no empty words, so the spacing of the source gives way to that of the
  // layout.
  while (a < text.size()) {
    std::size_t b = text.find(' ', a);
    if (b == std::string::npos) b = text.size();
    if (b > a) {
      std::string johab;
      if (!utf8_to_johab(text.substr(a, b - a), johab)) return "the question has no Johab form";
      words.push_back(johab);
    }
    a = b + 1;
  }
  riddle.question = lay_out_question(words);
  // Checked after the layout, because its padding can push a question onto a third line.
  const auto lines = question_lines(riddle.question);
  if (lines.size() > kMaxScreenLines)
    return "the question takes " + std::to_string(lines.size()) + " screen lines (at most 2)";
  if (splits_syllable(riddle.question))
    return "a screen line of the question ends inside a syllable";
  if (riddle.question.size() > kMaxQuestionBytes) return "the question is longer than 254 bytes";
  return {};
}

// Answer k (0 to 3) in Johab, within its room on the screen.
std::string read_answer(int k, const std::string& field, std::string& johab) {
  const std::string n = "answer " + std::to_string(k + 1);
  std::string why;
  if (field.empty()) return n + " is empty";
  // The riddle file ends an answer with a comma, so one inside would cut the answer in two.
  if (field.find(',') != std::string::npos) return n + " holds a comma";
  if (!drawable(field, why)) return n + " " + why;
  if (!utf8_to_johab(field, johab)) return n + " has no Johab form";
  if (johab.size() > kMaxAnswerBytes)
    return n + " takes " + std::to_string(johab.size()) + " bytes (at most 39)";
  const int width = text_width(johab);
  if (kAnswerX[k] + width > kAnswerEnd[k])
    return n + " is " + std::to_string(width) + " pixels wide (at most " +
           std::to_string(kAnswerEnd[k] - kAnswerX[k]) + ")";
  return {};
}

// The answer line: four answers and the right one's number, split by |.
std::string read_answers(const std::string& text, Riddle& riddle) {
  std::vector<std::string> fields;
  std::size_t a = 0;
  while (true) {
    const std::size_t b = text.find('|', a);
    // The last field runs to the end of the line, and empty fields are kept, so four separators
    // always make five fields.
    fields.push_back(trimmed(text.substr(a, b == std::string::npos ? std::string::npos : b - a)));
    if (b == std::string::npos) break;
    a = b + 1;
  }
  if (fields.size() != 5)
    return "an answer line needs four answers and the right number, split by |";
  for (int k = 0; k < 4; ++k) {
    const std::string wrong = read_answer(k, fields[k], riddle.answers[k]);
    if (!wrong.empty()) return wrong;
  }
  const std::string& digit = fields[4];
  if (digit.size() != 1 || digit[0] < '1' || digit[0] > '4')
    return "the right number must be one digit from 1 to 4";
  riddle.right = digit[0] - '0';
  return {};
}

}  // namespace

// pending is true between a question and its answer line. Blank lines and comments may stand
// between the two, a section heading may not. On failure out keeps the riddles finished so far.
bool parse_riddles(const std::string& source, const std::string& name, const RiddleRules& rules,
                   std::vector<Riddle>& out, std::string& error) {
  out.clear();
  Section section = kNone;
  // Indexed by Section; the entry of kNone stays 0, as a riddle outside a section is refused.
  int counts[3] = {};
  bool pending = false;
  Riddle riddle;
  int number = 0;
  auto fail = [&](int line, const std::string& what) {
    error = name + ":" + std::to_string(line) + ": " + what;
    return false;
  };

  for (const std::string& line : source_lines(source)) {
    ++number;
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      if (pending) return fail(riddle.line, "a question without its answer line");
      const std::string wrong = enter_section(text, section);
      if (!wrong.empty()) return fail(number, wrong);
      continue;
    }
    if (section == kNone) return fail(number, "a riddle before the [monsters] section");
    if (!pending) {
      riddle = Riddle{};
      riddle.line = number;
      const std::string wrong = read_question(text, riddle);
      if (!wrong.empty()) return fail(number, wrong);
      pending = true;
      continue;
    }
    const std::string wrong = read_answers(text, riddle);
    if (!wrong.empty()) return fail(number, wrong);
    out.push_back(riddle);
    ++counts[section];
    pending = false;
  }
  if (pending) return fail(riddle.line, "a question without its answer line");
  // number now stands at the last source line, which is where a wrong count is reported. A
  // negative rule switches its check off.
  if (rules.monsters >= 0 && counts[kMonsters] != rules.monsters)
    return fail(number, std::to_string(counts[kMonsters]) + " monster riddles (the game poses " +
                            std::to_string(rules.monsters) + ")");
  if (rules.wizard >= 0 && counts[kWizard] != rules.wizard)
    return fail(number, std::to_string(counts[kWizard]) + " wizard riddles (the game poses " +
                            std::to_string(rules.wizard) + ")");
  return true;
}

// The fourth answer has its comma too, so an answer line reads a,b,c,d,2. The digit is a single
// character because right lies between 1 and 4.
std::string riddle_file(const std::vector<Riddle>& riddles) {
  std::string out;
  for (const Riddle& r : riddles) {
    out += r.question + "\n";
    for (const std::string& a : r.answers) out += a + ",";
    out += static_cast<char>('0' + r.right);
    out += "\n";
  }
  return out;
}

}  // namespace tools
