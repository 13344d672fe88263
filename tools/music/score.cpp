/*
 * Compiles the text of a score into a format 1 Standard MIDI File for the FM driver, or the text
 * of a timbre sheet into a TimbreSheet. One parser serves both: it cuts the source into lines and
 * words, stores settings and timbres at once, and keeps the words of each part as raw tokens. Only
 * after the whole source is read does the build step expand those tokens into timed events, one
 * track a part, behind a first track that holds settings and tempo changes. The first error stops
 * the work: its text is kept with the name and, where there is one, the line, and false goes up
 * through every caller.
 */
#include "tools/music/score.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tools/music/mdi_bytes.h"

namespace tools {
namespace {

using mdi::be;
using mdi::bytes_of;
using mdi::fm_event;
using mdi::kMaxGap;
using mdi::kMaxSongBytes;
using mdi::vlq;

constexpr std::size_t kMaxTokens = 100000;  // far more notes than a file of 64000 bytes holds
constexpr int kMelodicVoices = 9;
constexpr int kPercussiveVoices = 11;
constexpr int kBassDrum = 6;
constexpr int kTomTom = 8;
constexpr int kLowestNote = 12;    // the driver's lowest pitch
constexpr int kHighestNote = 107;  // and its highest
constexpr int kHitNote = 60;       // the unpitched drums ignore the note
constexpr int kWaveParam = 13;

struct Param {
  const char* name;
  int index;  // 0 to 12 in the driver's order, 13 the wave select
  int max;
  bool channel;  // feedback and connection live in the channel: set on the modulator
};
// The order here is free, since the index field decides the byte that a value goes to. Every
// minimum is 0 except in the driver's own terms, so operator_line checks the upper bound alone.
constexpr Param kParams[] = {
    {"ksl", 0, 3, false},     {"mult", 1, 15, false},        {"feedback", 2, 7, true},
    {"attack", 3, 15, false}, {"sustain", 4, 15, false},     {"hold", 5, 1, false},
    {"decay", 6, 15, false},  {"release", 7, 15, false},     {"level", 8, 63, false},
    {"am", 9, 1, false},      {"vibrato", 10, 1, false},     {"ksr", 11, 1, false},
    {"fm", 12, 1, true},      {"wave", kWaveParam, 3, false}};

// The record starts as zeros, so an operator value that the score leaves out is sent as 0. The two
// flags tell whether the line was seen; they catch a second line, and a part that needs a line the
// timbre lacks.
struct Timbre {
  TimbreRecord bytes{};
  bool modulator = false;
  bool carrier = false;
};

// The line travels with the word through every repeat, so an error found while the music is timed
// still points into the source.
struct Token {
  std::string text;
  int line;
};

struct Event {
  std::uint32_t tick;
  int order;  // at one tick: settings and tempo first, then note offs, then note ons
  std::string bytes;
};

// The tokens stay as written until build, where music expands and times them; the timbre is kept
// by name and looked up again then.
struct Part {
  int voice = 0;
  int line = 0;
  std::string timbre;
  std::vector<Token> tokens;
};

// The event holds microseconds a quarter note in three bytes: 120 gives 60000000 / 120 = 500000.
// The slowest tempo let through, 20, gives 3000000, which still fits in 24 bits.
std::string tempo_event(int bpm) {
  const std::uint32_t us = 60000000u / static_cast<std::uint32_t>(bpm);
  return bytes_of({0xFF, 0x51, 0x03}) + be(us, 3);
}

// Whole decimal numbers only: "12", not "12x" or "+1".
bool number(const std::string& text, int& value) {
  // Six digits at most keep the sum within an int, so a long run of digits is refused before it
  // can overflow.
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// No word is ever empty, which lets the callers read w[0] and the first character of a token
// unchecked. The carriage return counts as a blank, so lines that end in CR LF read the same.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Holds the state of one source, so each compilation makes a new one. A sheet pointer that is not
// null switches the parser to the sheet's statements; base and sheet stay the caller's and must
// outlive the run.
class Compiler {
 public:
  // A sheet compiler reads timbre sheets: timbres, programs and drums, no music.
  Compiler(const std::string& name, const TimbreSheet* base = nullptr, TimbreSheet* sheet = nullptr)
      : name_(name), base_(base), sheet_(sheet) {}

  bool run(const std::string& source, std::string& mdi, std::string& error) {
    if (!parse(source) || !build(mdi)) {
      error = error_;
      return false;
    }
    return true;
  }

  // Programs and drums go into the sheet while parsing, the sheet's own timbres only here at the
  // end. After an error the sheet may therefore hold a part of its entries, and the caller must go
  // by the result.
  bool run_sheet(const std::string& source, std::string& error) {
    if (!parse(source)) {
      error = error_;
      return false;
    }
    for (const auto& [name, timbre] : timbres_) sheet_->timbres[name] = timbre.bytes;
    return true;
  }

 private:
  // Returns false every time, so that a check can report and leave in one return statement.
  bool fail(int line, const std::string& what) {
    error_ = name_ + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // In the percussive mode voices 6 to 10 are drums; in the melodic mode none is.
  bool drum(int voice) const { return percussive_ && voice >= kBassDrum; }
  // Leaves voices 7, 9 and 10, which take x instead of a note name.
  bool unpitched(int voice) const { return drum(voice) && voice != kBassDrum && voice != kTomTom; }
  // Voices 7 to 10 in the percussive mode: their timbre may do without a carrier line, while the
  // bass drum needs both.
  bool one_operator(int voice) const { return drum(voice) && voice != kBassDrum; }

  // ---- Statements ------------------------------------------------------------------------

  bool parse(const std::string& source) {
    int line_no = 0;
    std::size_t at = 0;
    // The test is <= so that a last line without a newline is read too. A source that ends in a
    // newline gives one more empty line, which is skipped.
    while (at <= source.size()) {
      std::size_t end = source.find('\n', at);
      if (end == std::string::npos) end = source.size();
      std::string line = source.substr(at, end - at);
      at = end + 1;
      ++line_no;
      // A comment starts a word: the sharp of f#4 is none.
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
          line.resize(i);
          break;
        }
      }
      const std::vector<std::string> w = words(line);
      if (w.empty()) continue;
      if (!statement(w, line_no)) return false;
    }
    if (parts_.empty() && sheet_ == nullptr) {
      error_ = name_ + ": the score has no part";
      return false;
    }
    return true;
  }

  bool header_value(const std::vector<std::string>& w, int line, int min, int max, int& value) {
    if (w.size() != 2) return fail(line, "'" + w[0] + "' takes one number");
    if (!number(w[1], value) || value < min || value > max)
      return fail(line, w[0] + " " + w[1] + " is not a number from " + std::to_string(min) +
                            " to " + std::to_string(max));
    return true;
  }

  bool statement(const std::vector<std::string>& w, int line) {
    const std::string& s = w[0];
    // This test comes first, so a sheet never gets as far as opening a part or collecting music.
    if (sheet_ != nullptr && s != "timbre" && s != "modulator" && s != "carrier" &&
        s != "program" && s != "drum")
      return fail(line, "'" + s + "': a timbre sheet holds timbre, program and drum statements");
    const bool header =
        s == "division" || s == "tempo" || s == "meter" || s == "mode" || s == "bend-range";
    // The mode must be settled before any part opens, because part_line checks the voice number
    // and the need for a carrier against it.
    if (header && !parts_.empty())
      return fail(line, "'" + s + "' belongs before the first part (use t= for tempo changes)");
    // Any other statement closes the open timbre, so operator lines must follow their timbre line
    // with only blank or comment lines between.
    if (s != "modulator" && s != "carrier") timbre_ = nullptr;
    if (s == "division") return header_value(w, line, 24, 960, division_);
    if (s == "tempo") return header_value(w, line, 20, 300, tempo_);
    if (s == "bend-range") return header_value(w, line, 1, 12, bend_range_);
    if (s == "meter") {
      // With a wrong word count slash becomes npos, and the test below stops there without reading
      // w[1].
      const std::size_t slash = w.size() == 2 ? w[1].find('/') : std::string::npos;
      int num = 0, den = 0;
      if (slash == std::string::npos || !number(w[1].substr(0, slash), num) ||
          !number(w[1].substr(slash + 1), den) || num < 1 || num > 32 ||
          (den != 1 && den != 2 && den != 4 && den != 8 && den != 16))
        return fail(line, "meter takes beats/unit, as 3/4 or 6/8");
      meter_num_ = num;
      meter_den_ = den;
      return true;
    }
    if (s == "mode") {
      if (w.size() != 2 || (w[1] != "melodic" && w[1] != "percussive"))
        return fail(line, "mode is 'melodic' or 'percussive'");
      percussive_ = w[1] == "percussive";
      return true;
    }
    if (s == "timbre") {
      if (w.size() != 2) return fail(line, "timbre takes a name");
      if (timbres_.count(w[1])) return fail(line, "timbre '" + w[1] + "' is defined twice");
      // The pointer stays good while more timbres are added, since a std::map does not move its
      // elements.
      timbre_ = &timbres_[w[1]];
      return true;
    }
    if (s == "modulator" || s == "carrier") return operator_line(w, line);
    if (s == "part") return part_line(w, line);
    if (s == "program" && sheet_ != nullptr) return program_line(w, line);
    if (s == "drum" && sheet_ != nullptr) return drum_line(w, line);
    if (parts_.empty()) return fail(line, "'" + s + "' is no statement, and no part is open");
    // A line that starts with no statement word is music for the part opened last. Its words are
    // checked only in build, so a misspelt statement after a part is reported there as no note.
    for (const std::string& word : w) parts_.back().tokens.push_back({word, line});
    return true;
  }

  bool operator_line(const std::vector<std::string>& w, int line) {
    if (timbre_ == nullptr) return fail(line, "'" + w[0] + "' outside a timbre");
    const bool carrier = w[0] == "carrier";
    bool& seen = carrier ? timbre_->carrier : timbre_->modulator;
    if (seen) return fail(line, "the timbre has a second " + w[0] + " line");
    seen = true;
    // The keyword and its pairs make an odd count of words; an even one means a name without its
    // value, and w[i + 1] below would run past the end.
    if (w.size() % 2 == 0) return fail(line, "operator values come in pairs: NAME VALUE");
    bool given[std::size(kParams)] = {};
    for (std::size_t i = 1; i < w.size(); i += 2) {
      std::size_t p = 0;
      while (p < std::size(kParams) && w[i] != kParams[p].name) ++p;
      if (p == std::size(kParams)) return fail(line, "'" + w[i] + "' is no operator value");
      if (given[p]) return fail(line, w[i] + " is given twice");
      given[p] = true;
      if (carrier && kParams[p].channel)
        return fail(line, w[i] + " belongs to the channel: set it on the modulator");
      int v = 0;
      if (!number(w[i + 1], v) || v > kParams[p].max)
        return fail(line, w[i] + " " + w[i + 1] + " is not a number from 0 to " +
                              std::to_string(kParams[p].max));
      const int index = kParams[p].index;
      // The modulator's values take bytes 0 to 12, the carrier's 13 to 25, and the two wave
      // selects 26 and 27. The carrier's level, index 8, goes to byte 8 + 13 = 21; its wave goes
      // to 26 + 1 = 27.
      const int at = index == kWaveParam ? 26 + carrier : index + 13 * carrier;
      timbre_->bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
    }
    return true;
  }

  bool part_line(const std::vector<std::string>& w, int line) {
    const int voices = percussive_ ? kPercussiveVoices : kMelodicVoices;
    int voice = 0;
    if (w.size() != 3 || !number(w[1], voice))
      return fail(line, "part takes a voice number and a timbre name");
    if (voice >= voices)
      return fail(line, "voice " + w[1] + " does not exist in " +
                            (percussive_ ? "percussive mode (0 to 10)" : "melodic mode (0 to 8)"));
    auto t = timbres_.find(w[2]);
    // A timbre must be defined above its first use. The part line has also closed it, so the
    // checks of its lines made here still hold when build sends it.
    if (t == timbres_.end()) return fail(line, "no timbre '" + w[2] + "' is defined above");
    if (!t->second.modulator) return fail(line, "timbre '" + w[2] + "' has no modulator line");
    if (!one_operator(voice) && !t->second.carrier)
      return fail(line,
                  "timbre '" + w[2] + "' has no carrier line, which voice " + w[1] + " plays");
    // The voice number becomes the MIDI channel of the part's notes, so two parts on one voice
    // would cut into each other.
    for (const Part& p : parts_)
      if (p.voice == voice) return fail(line, "voice " + w[1] + " has a second part");
    parts_.push_back({voice, line, w[2], {}});
    return true;
  }

  // A timbre of the sheet, or of its base, with the lines that `who` plays; copied into the
  // sheet's timbres when it comes from the base.
  bool sheet_timbre(const std::string& timbre, bool needs_carrier, const std::string& who,
                    int line) {
    auto own = timbres_.find(timbre);
    if (own != timbres_.end()) {
      if (!own->second.modulator)
        return fail(line, "timbre '" + timbre + "' has no modulator line");
      if (needs_carrier && !own->second.carrier)
        return fail(line, "timbre '" + timbre + "' has no carrier line, which " + who + " plays");
      return true;
    }
    if (base_ != nullptr) {
      auto inherited = base_->timbres.find(timbre);
      if (inherited != base_->timbres.end()) {
        // The copy makes the sheet complete in itself: each timbre name that its programs and
        // drums use is found among its own timbres.
        sheet_->timbres[timbre] = inherited->second;
        return true;
      }
    }
    return fail(line, "no timbre '" + timbre + "' is defined above" +
                          (base_ != nullptr ? " or in the bank" : ""));
  }

  bool program_line(const std::vector<std::string>& w, int line) {
    const std::string usage = "program takes a program 1 to 128 (or a range as 25-32) and a timbre";
    if (w.size() != 3) return fail(line, usage);
    const std::size_t dash = w[1].find('-');
    int first = 0, last = 0;
    // For 25-32 the dash is at 2, giving 25 and 32. Without a dash the first substr takes the
    // whole word and first equals last. A missing side, as in 25-, is an empty text that number
    // refuses.
    if (!number(w[1].substr(0, dash), first) ||
        !number(dash == std::string::npos ? w[1] : w[1].substr(dash + 1), last) || first < 1 ||
        last > kPrograms || first > last)
      return fail(line, usage);
    if (!sheet_timbre(w[2], true, "program " + w[1], line)) return false;
    for (int p = first; p <= last; ++p) {
      // Program 1 sits in slot 0. An empty slot means not given yet, which also catches two ranges
      // that overlap.
      std::string& slot = sheet_->programs[static_cast<std::size_t>(p - 1)];
      if (!slot.empty()) return fail(line, "program " + std::to_string(p) + " is given twice");
      slot = w[2];
    }
    return true;
  }

  bool drum_line(const std::vector<std::string>& w, int line) {
    // With no second word the first test keeps w[1] from being read, and the count runs on to
    // kDrums, which gives the usage error.
    int drum = 0;
    while (drum < kDrums && (w.size() < 2 || w[1] != kDrumNames[drum])) ++drum;
    if (w.size() != 3 || drum == kDrums)
      return fail(line, "drum takes bass, snare, tom, cymbal or hihat and a timbre");
    if (!sheet_timbre(w[2], drum == 0, "the bass drum", line)) return false;
    std::string& slot = sheet_->drums[static_cast<std::size_t>(drum)];
    if (!slot.empty()) return fail(line, "drum " + w[1] + " is given twice");
    slot = w[2];
    return true;
  }

  // ---- Music -----------------------------------------------------------------------------

  // Copies tokens from `at` up to the matching `]N` (or the end at depth 0) into out, repeated.
  bool expand(const std::vector<Token>& in, std::size_t& at, int depth, int open_line,
              std::vector<Token>& out) {
    // Each level collects its own tokens in out and repeats them when it meets its ]N: c4 [ d4 e4
    // ]2 f4 becomes c4 d4 e4 d4 e4 f4. Brackets must stand as words of their own; [c4 would pass
    // through here and fail later as a note.
    while (at < in.size()) {
      const Token& t = in[at++];
      if (t.text == "[") {
        if (depth >= 8) return fail(t.line, "repeats nest deeper than 8");
        std::vector<Token> body;
        if (!expand(in, at, depth + 1, t.line, body)) return false;
        if (out.size() + body.size() > kMaxTokens)
          return fail(t.line, "the repeats make more than " + std::to_string(kMaxTokens) +
                                  " notes and settings");
        out.insert(out.end(), body.begin(), body.end());
        continue;
      }
      if (t.text[0] == ']') {
        if (depth == 0) return fail(t.line, "']' without '['");
        int times = 0;
        if (!number(t.text.substr(1), times) || times < 1 || times > 99)
          return fail(t.line, "a repeat ends with ]N, N from 1 to 99");
        // Checked before copying, because nested repeats multiply: three levels of ]99 already
        // make 970299 copies of one note.
        if (out.size() * static_cast<std::size_t>(times) > kMaxTokens)
          return fail(t.line, "the repeats make more than " + std::to_string(kMaxTokens) +
                                  " notes and settings");
        // A copy is needed, as a vector may not insert a range of itself.
        std::vector<Token> once = out;
        for (int i = 1; i < times; ++i) out.insert(out.end(), once.begin(), once.end());
        return true;
      }
      out.push_back(t);
    }
    if (depth > 0) return fail(open_line, "'[' is never closed");
    return true;
  }

  bool length_of(const std::string& text, int line, std::uint32_t& ticks) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    int n = 0;
    if (!number(text.substr(0, digits), n) ||
        (n != 1 && n != 2 && n != 4 && n != 8 && n != 16 && n != 32 && n != 64))
      return fail(line, "length '" + text + "': 1, 2, 4, 8, 16, 32 or 64, then dots or t");
    // A whole note in ticks, 384 at the default division of 96. Then 4 gives 96, 4. gives 96 + 48
    // = 144, 4.. gives 168, and 8t gives 48 * 2 / 3 = 32.
    const std::uint32_t whole = 4u * static_cast<std::uint32_t>(division_);
    if (whole % n) return fail(line, "length '" + text + "' is no whole number of ticks");
    std::uint32_t base = whole / n;
    ticks = base;
    const std::string rest = text.substr(digits);
    if (rest == "t") {
      if (base * 2 % 3) return fail(line, "length '" + text + "' is no whole number of ticks");
      ticks = base * 2 / 3;
    } else if (rest == "." || rest == "..") {
      for (std::size_t d = 0; d < rest.size(); ++d) {
        // Each dot adds half of the value added before, and a half tick is refused rather than
        // rounded, so that the parts stay in step. At division 96, 64.. fails: 6 halves to 3, and
        // 3 does not halve.
        if (base % 2) return fail(line, "length '" + text + "' is no whole number of ticks");
        base /= 2;
        ticks += base;
      }
    } else if (!rest.empty()) {
      return fail(line, "length '" + text + "': 1, 2, 4, 8, 16, 32 or 64, then dots or t");
    }
    return true;
  }

  // "c4", "f#3", "bb2" -> MIDI note; -1 when it is no note.
  static int pitch_of(const std::string& head) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a to g
    if (head.size() < 2 || head[0] < 'a' || head[0] > 'g') return -1;
    int note = kSemitone[head[0] - 'a'];
    std::size_t i = 1;
    // The size test tells the note b from a flat sign. bb2 is b (11) less 1 in octave 2, 12 * 3 +
    // 10 = 46. cb4 gives 59, the same key as b3.
    if (head[i] == '#' || (head[i] == 'b' && head.size() > 2)) {
      note += head[i] == '#' ? 1 : -1;
      ++i;
    }
    int octave = 0;
    // Exactly one character must be left for the octave, so c and c10 are both no note.
    if (i + 1 != head.size() || !number(head.substr(i), octave)) return -1;
    return 12 * (octave + 1) + note;
  }

  struct Sound {
    std::uint32_t start, length;
    int note, velocity, gate;
    bool slur;  // into the next sound: no note off, no new attack
  };

  bool music(const Part& part, std::vector<Event>& events, std::uint32_t& length) {
    std::vector<Token> flat;
    std::size_t at = 0;
    if (!expand(part.tokens, at, 0, part.line, flat)) return false;
    // Ticks in a bar: at division 96, 4/4 gives 384, and 3/4 and 6/8 both give 288.
    const std::uint32_t bar =
        4u * static_cast<std::uint32_t>(division_) * meter_num_ / static_cast<unsigned>(meter_den_);
    std::uint32_t tick = 0, last_length = static_cast<std::uint32_t>(division_);
    int velocity = 100, gate = 100;
    bool slurring = false;
    int slur_line = 0;
    std::vector<Sound> sounds;
    // The tokens are already expanded, so length, velocity and gate run on through repeats: a
    // second pass starts with what the first one left.
    for (const Token& t : flat) {
      const std::string& s = t.text;
      int v = 0;
      if (s == "|") {
        if (tick % bar)
          return fail(t.line, "bar line " + std::to_string(tick % bar) + " ticks into a bar of " +
                                  std::to_string(bar));
        continue;
      }
      if (s.rfind("v=", 0) == 0 || s.rfind("gate=", 0) == 0 || s.rfind("t=", 0) == 0) {
        const std::size_t eq = s.find('=');
        const std::string key = s.substr(0, eq);
        const int max = key == "v" ? 127 : key == "gate" ? 100 : 300;
        const int min = key == "t" ? 20 : 1;
        if (!number(s.substr(eq + 1), v) || v < min || v > max)
          return fail(t.line, "'" + s + "': " + key + " is a number from " + std::to_string(min) +
                                  " to " + std::to_string(max));
        if (key == "v") velocity = v;
        if (key == "gate") gate = v;
        // Tempo belongs to the whole song, so a change in any part is stored apart and later joins
        // the first track.
        if (key == "t") tempo_changes_.push_back({tick, 0, tempo_event(v)});
        continue;
      }
      std::string head = s;
      const bool slur = !head.empty() && head.back() == '~';
      if (slur) head.pop_back();
      const std::size_t colon = head.find(':');
      std::uint32_t len = last_length;
      if (colon != std::string::npos) {
        if (!length_of(head.substr(colon + 1), t.line, len)) return false;
        head.resize(colon);
      }
      const bool rest = head == "r";
      const bool hit = head == "x";
      // Rests and hits get a valid number here, so a negative note means only that the word could
      // not be read.
      const int note = rest || hit ? kHitNote : pitch_of(head);
      if (note < 0) return fail(t.line, "'" + s + "' is no note, rest or setting");
      if (!rest && !hit && (note < kLowestNote || note > kHighestNote))
        return fail(t.line, "note '" + head + "' lies outside the chip's c0 to b7");
      if (hit && !unpitched(part.voice))
        return fail(t.line, "'x' is for the unpitched drums 7, 9 and 10; voice " +
                                std::to_string(part.voice) + " needs a note");
      if (!rest && !hit && unpitched(part.voice))
        return fail(t.line, "voice " + std::to_string(part.voice) +
                                " is an unpitched drum: write x for its hits");
      if (slur && (rest || drum(part.voice)))
        return fail(t.line, rest ? "a rest cannot be tied" : "a drum cannot be tied or slurred");
      // Rests set the length as well: after r:8 a plain c4 is an eighth.
      last_length = len;
      if (rest) {
        if (slurring) return fail(slur_line, "'~' must lead to a note");
      } else if (slurring && sounds.back().note == note) {
        // The tied sound keeps the velocity and gate of its first note, and the gate then applies
        // to the whole: two tied quarters at gate 50 sound for 96 of 192 ticks.
        sounds.back().length += len;  // a tie
      } else {
        if (slurring) sounds.back().slur = true;
        sounds.push_back({tick, len, note, velocity, gate, false});
      }
      slurring = !rest && slur;
      if (slurring) slur_line = t.line;
      tick += len;
    }
    if (slurring) return fail(slur_line, "'~' must lead to a note");
    const int channel = part.voice;
    for (const Sound& n : sounds) {
      // The velocity is at least 1, which matters because a note on with velocity 0 means note off
      // in MIDI.
      events.push_back({n.start, 2, bytes_of({0x90 | channel, n.note, n.velocity})});
      // A slurred sound goes on into the next, whose note on only changes the pitch.
      if (n.slur) continue;
      // A quarter of 96 ticks at gate 50 sounds for 48. At least one tick is kept: with 0 the note
      // off would share the tick of its note on, be sorted before it, and leave the note sounding.
      const std::uint32_t sounding =
          n.gate == 100
              ? n.length
              : std::max<std::uint32_t>(1, n.length * static_cast<std::uint32_t>(n.gate) / 100);
      events.push_back({n.start + sounding, 1, bytes_of({0x80 | channel, n.note, 0})});
    }
    length = tick;
    return true;
  }

  // ---- The file --------------------------------------------------------------------------

  bool build(std::string& mdi) {
    // Track 0 is set aside for settings and tempo, so a size of 1 below means that this is the
    // first part, whose length all the others must match.
    std::vector<std::vector<Event>> tracks(1);
    std::uint32_t length = 0;
    for (const Part& p : parts_) {
      std::vector<Event> events;
      std::uint32_t len = 0;
      if (!music(p, events, len)) return false;
      if (len == 0) return fail(p.line, "the part holds no music");
      if (tracks.size() == 1) length = len;
      if (len != length)
        return fail(p.line, "the part lasts " + std::to_string(len) +
                                " ticks, the first one (line " + std::to_string(parts_[0].line) +
                                ") " + std::to_string(length));
      tracks.push_back(std::move(events));
    }

    // Mode first: it reloads the driver's default timbres. Mode, timbres and bends carry over
    // from the song played before, so all of them are set at time 0 of every pass.
    std::vector<Event>& conductor = tracks[0];
    // The reference is taken only after the last push_back on tracks, which could have moved the
    // elements.
    conductor.push_back({0, 0, tempo_event(tempo_)});
    conductor.push_back({0, 0, fm_event(2, bytes_of({percussive_ ? 1 : 0}))});
    conductor.push_back({0, 0, fm_event(3, bytes_of({bend_range_}))});
    for (const Part& p : parts_) {
      const Timbre& t = timbres_.at(p.timbre);
      conductor.push_back({0, 0,
                           fm_event(1, std::string(1, static_cast<char>(p.voice)) +
                                           std::string(t.bytes.begin(), t.bytes.end()))});
      // The bytes 0x00 and 0x40 make 8192, the middle of the bend range, so the voice starts
      // unbent.
      if (!drum(p.voice)) conductor.push_back({0, 0, bytes_of({0xE0 | p.voice, 0x00, 0x40})});
    }
    // When the player starts a pass again it plays the first event after time 0 at once: a
    // marker there keeps the notes of time 0 their length.
    conductor.push_back({1, 0, bytes_of({0xFF, 0x06, 0x04}) + "loop"});
    // Added after the tempo of the header, so a t= at time 0 comes later in the track and takes
    // over.
    conductor.insert(conductor.end(), tempo_changes_.begin(), tempo_changes_.end());

    std::vector<std::uint32_t> ticks = {length};
    for (auto& track : tracks) {
      // Note offs go before note ons of the same tick, or a repeated note would be ended by the
      // note off of the one before. The sort must be stable: settings at time 0 are equal in tick
      // and order, and the mode has to stay ahead of the timbres.
      std::stable_sort(track.begin(), track.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
      });
      for (const Event& e : track) ticks.push_back(e.tick);
    }
    std::sort(ticks.begin(), ticks.end());
    // The ticks of all tracks are taken together, since an event in any of them ends the wait. The
    // song's end is among them, so a long rest at the close is caught too.
    for (std::size_t i = 1; i < ticks.size(); ++i)
      if (ticks[i] - ticks[i - 1] > kMaxGap)
        return fail(parts_[0].line, "nothing happens for " +
                                        std::to_string(ticks[i] - ticks[i - 1]) +
                                        " ticks from tick " + std::to_string(ticks[i - 1]) +
                                        "; the player waits at most " + std::to_string(kMaxGap));

    mdi = "MThd" + be(6, 4) + be(1, 2) + be(static_cast<std::uint32_t>(tracks.size()), 2) +
          be(static_cast<std::uint32_t>(division_), 2);
    for (const auto& track : tracks) {
      std::string body;
      std::uint32_t last = 0;
      for (const Event& e : track) {
        // Times are written as the distance from the event before in the same track, which is why
        // the track must be sorted by now.
        body += vlq(e.tick - last) + e.bytes;
        last = e.tick;
      }
      // Every track ends at the common length, not at its last note, so closing rests count when
      // the song starts over.
      body += vlq(length - last) + bytes_of({0xFF, 0x2F, 0x00});
      mdi += "MTrk" + be(static_cast<std::uint32_t>(body.size()), 4) + body;
    }
    // mdi is already filled at this point, so the caller must go by the result and not by whether
    // there are bytes.
    if (mdi.size() > kMaxSongBytes) {
      error_ = name_ + ": the music file would take " + std::to_string(mdi.size()) +
               " bytes; the player reads " + std::to_string(kMaxSongBytes);
      return false;
    }
    return true;
  }

  std::string name_;
  const TimbreSheet* base_;
  TimbreSheet* sheet_;
  int division_ = 96;
  int tempo_ = 120;
  unsigned meter_num_ = 4;
  int meter_den_ = 4;
  bool percussive_ = false;
  int bend_range_ = 2;
  std::map<std::string, Timbre> timbres_;
  // The timbre that operator lines go to, an element of timbres_; null when none is open.
  Timbre* timbre_ = nullptr;
  std::vector<Part> parts_;
  std::vector<Event> tempo_changes_;
  std::string error_;
};

}  // namespace

bool compile_score(const std::string& source, const std::string& name, std::string& mdi,
                   std::string& error) {
  return Compiler(name).run(source, mdi, error);
}

bool read_timbre_sheet(const std::string& source, const std::string& name, const TimbreSheet* base,
                       TimbreSheet& sheet, std::string& error) {
  // Emptied first, so entries of an earlier reading never count as given twice. base must
  // therefore be another object than sheet.
  sheet = TimbreSheet{};
  return Compiler(name, base, &sheet).run_sheet(source, error);
}

}  // namespace tools
