/*
 * Turns a UTF-8 riddle source into Johab riddles that fit the screen, and writes them out as the
 * records of the riddle file. The parser goes line by line, expecting a question and its answer
 * line in turn, and stops at the first broken rule. A question is converted word by word and
 * padded with spaces; question_lines then replays how the screen breaks it, and both the padding
 * and the checks rely on that one model. Answers are measured in pixels against the room at their
 * place.
 */
#include "tools/core/riddles.h"

#include "tools/core/johab.h"

namespace tools {
namespace {

constexpr int kLineUnits = 32;      // the question writer ends a line at 32 units
constexpr int kMaxScreenLines = 2;  // the answers stand below the second line
constexpr std::size_t kMaxAnswerBytes = 39;
constexpr std::size_t kMaxQuestionBytes = 254;  // a line is read with its newline in 255
constexpr int kAnswerX[4] = {70, 160, 70, 160};
constexpr int kAnswerEnd[4] = {160, 320, 160, 320};  // first column past the answer's room

// Counts bytes, so a two-byte syllable takes 2 units, as much as a space.
int units(unsigned char c) {
  return c == ' ' ? 2 : 1;
}

std::string trimmed(const std::string& s) {
  // Only spaces are stripped; a tab at either end stays part of the text.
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
  for (const std::string& line : question_lines(johab)) {
    // A byte from 0x80 up starts a syllable, and a cut one makes the last step overshoot: with its
    // first byte at index 31 of a 32-byte line, i ends at 33. A later line is reached only if
    // those before it ended on a whole character, so the walk starts in step.
    std::size_t i = 0;
    while (i < line.size()) i += static_cast<unsigned char>(line[i]) >= 0x80 ? 2 : 1;
    if (i > line.size()) return true;
  }
  return false;
}

bool fits(int w, const std::string& text) {
  for (unsigned char c : text) {
    // Tested before the byte is added, as in question_lines, so a byte may still start at unit 31.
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
  // A line at 32 or 33 units is closed, so the next byte starts a fresh one.
  return w >= kLineUnits ? 0 : w;
}

}  // namespace

std::vector<std::string> question_lines(const std::string& johab) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (true) {
    std::string line;
    int w = 0;
    bool ended = false;
    // A space that comes at 31 units still goes on this line and brings it to 33.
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
    // Leaves no empty line behind a full one: 32 one-unit bytes give one line, 33 give two. Empty
    // text still gives one empty line, so callers may use back().
    if (ended || i >= johab.size() || johab[i] == '\n') break;
  }
  return lines;
}

std::string lay_out_question(const std::vector<std::string>& words) {
  std::string out;
  int w = 0;
  for (const std::string& word : words) {
    // At 0 units the screen has just broken the line or nothing is written yet, so no separating
    // space is needed.
    const std::string piece = w > 0 ? " " + word : word;
    // With 29 units taken, a four-byte word and its space do not fit: two spaces bring the line to
    // 33 and the word starts the next. At the start of a line a word is added whatever its length.
    if (w == 0 || fits(w, piece)) {
      out += piece;
    } else {
      // Spaces to the end of the screen line; the word starts the next one.
      while (w < kLineUnits) out += ' ', w += 2;
      out += word;
    }
    // Measured afresh from the whole text, because a long word can wrap: 40 bytes from a line
    // start leave 8 units taken.
    w = open_units(out, question_lines(out));
  }
  return out;
}

int text_width(const std::string& johab) {
  int width = 0;
  // A syllable's second byte can lie below 0x80, so it is stepped over rather than looked at.
  for (std::size_t i = 0; i < johab.size();) {
    const bool syllable = static_cast<unsigned char>(johab[i]) >= 0x80;
    width += syllable ? 16 : 8;
    i += syllable ? 2 : 1;
  }
  return width;
}

bool parse_riddles(const std::string& source, const std::string& name, const RiddleRules& rules,
                   std::vector<Riddle>& out, std::string& error) {
  out.clear();
  // The section is also the index into counts; riddles before the first section are refused, so
  // slot 0 stays 0.
  enum Section { kNone, kMonsters, kWizard } section = kNone;
  int counts[3] = {};
  bool pending = false;
  Riddle riddle;
  int number = 0;
  auto fail = [&](int line, const std::string& what) {
    error = name + ":" + std::to_string(line) + ": " + what;
    return false;
  };

  std::size_t start = 0;
  // With <=, a source ending in a newline gets one more, empty pass, which is skipped but still
  // counted in number.
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = trimmed(line);
    // This comes before the test of pending, so comments and blank lines may stand between a
    // question and its answers.
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      if (pending) return fail(riddle.line, "a question without its answer line");
      // The section only moves forward, so a repeated or swapped heading falls through to the
      // error.
      if (text == "[monsters]" && section == kNone) {
        section = kMonsters;
      } else if (text == "[wizard]" && section == kMonsters) {
        section = kWizard;
      } else {
        return fail(number,
                    "unexpected section " + text + " ([monsters] comes first, then [wizard])");
      }
      continue;
    }
    if (section == kNone) return fail(number, "a riddle before the [monsters] section");

    std::string why;
    if (!pending) {
      riddle = Riddle{};
      riddle.line = number;
      if (!drawable(text, why)) return fail(number, "the question " + why);
      std::vector<std::string> words;
      std::size_t a = 0;
      while (a < text.size()) {
        std::size_t b = text.find(' ', a);
        if (b == std::string::npos) b = text.size();
        // Doubled spaces give empty pieces, dropped here; the spacing in the result comes from
        // lay_out_question alone.
        if (b > a) {
          std::string johab;
          if (!utf8_to_johab(text.substr(a, b - a), johab))
            return fail(number, "the question has no Johab form");
          words.push_back(johab);
        }
        a = b + 1;
      }
      riddle.question = lay_out_question(words);
      const auto lines = question_lines(riddle.question);
      if (lines.size() > kMaxScreenLines)
        return fail(number, "the question takes " + std::to_string(lines.size()) +
                                " screen lines (at most 2)");
      if (splits_syllable(riddle.question))
        return fail(number, "a screen line of the question ends inside a syllable");
      if (riddle.question.size() > kMaxQuestionBytes)
        return fail(number, "the question is longer than 254 bytes");
      pending = true;
      continue;
    }

    // Split while still UTF-8, since a Johab second byte can have the value of |. A | after the
    // number makes a sixth, empty field and fails the count below.
    std::vector<std::string> fields;
    std::size_t a = 0;
    while (true) {
      const std::size_t b = text.find('|', a);
      fields.push_back(trimmed(text.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    if (fields.size() != 5)
      return fail(number, "an answer line needs four answers and the right number, split by |");
    for (int k = 0; k < 4; ++k) {
      const std::string n = "answer " + std::to_string(k + 1);
      const std::string& f = fields[k];
      if (f.empty()) return fail(number, n + " is empty");
      // A comma ends an answer in the riddle file, so one inside would shift the fields after it.
      // Looking at the UTF-8 is enough, as no Johab second byte is a comma.
      if (f.find(',') != std::string::npos) return fail(number, n + " holds a comma");
      if (!drawable(f, why)) return fail(number, n + " " + why);
      if (!utf8_to_johab(f, riddle.answers[k])) return fail(number, n + " has no Johab form");
      if (riddle.answers[k].size() > kMaxAnswerBytes)
        return fail(number, n + " takes " + std::to_string(riddle.answers[k].size()) +
                                " bytes (at most 39)");
      const int width = text_width(riddle.answers[k]);
      // The left answers have 160 - 70 = 90 pixels, so five syllables (80) fit and six (96) do
      // not; the right ones have 160, ten syllables.
      if (kAnswerX[k] + width > kAnswerEnd[k])
        return fail(number, n + " is " + std::to_string(width) + " pixels wide (at most " +
                                std::to_string(kAnswerEnd[k] - kAnswerX[k]) + ")");
    }
    const std::string& digit = fields[4];
    if (digit.size() != 1 || digit[0] < '1' || digit[0] > '4')
      return fail(number, "the right number must be one digit from 1 to 4");
    riddle.right = digit[0] - '0';
    out.push_back(riddle);
    ++counts[section];
    pending = false;
  }
  if (pending) return fail(riddle.line, "a question without its answer line");
  // A negative number in rules turns its count check off.
  if (rules.monsters >= 0 && counts[kMonsters] != rules.monsters)
    return fail(number, std::to_string(counts[kMonsters]) + " monster riddles (the game poses " +
                            std::to_string(rules.monsters) + ")");
  if (rules.wizard >= 0 && counts[kWizard] != rules.wizard)
    return fail(number, std::to_string(counts[kWizard]) + " wizard riddles (the game poses " +
                            std::to_string(rules.wizard) + ")");
  return true;
}

std::string riddle_file(const std::vector<Riddle>& riddles) {
  std::string out;
  for (const Riddle& r : riddles) {
    out += r.question + "\n";
    for (const std::string& a : r.answers) out += a + ",";
    // One character is enough because the parser admits only 1 to 4; riddles built elsewhere must
    // keep to that range.
    out += static_cast<char>('0' + r.right);
    out += "\n";
  }
  return out;
}

}  // namespace tools
