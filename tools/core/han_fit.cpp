#include "tools/core/han_fit.h"

#include <bit>
#include <cstdint>

#include "tools/core/johab.h"

namespace tools {
namespace {

// Components by number: initials 0..113 (group x 19 + letter), vowels 114..155
// (114 + group x 21 + letter), finals 156..183.
constexpr int kVowelBase = 114;
constexpr int kFinalBase = 156;
constexpr int kComponents = 184;

// Where each component may have ink: an initial stays clear of the vowel beside or below it
// and of the final, a vowel above a final stays clear of it, a final stays low. The fit would
// otherwise hand strokes that some syllables share to whichever component is cheapest.
bool allowed(int id, int row, int column) {
  if (id < kVowelBase) {
    constexpr int kLastRow[6] = {15, 9, 8, 9, 6, 6};
    constexpr int kLastColumn[6] = {9, 15, 10, 9, 15, 10};
    const int group = id / 19;
    return row <= kLastRow[group] && column <= kLastColumn[group];
  }
  if (id < kFinalBase) return id - kVowelBase < 21 || row <= 9;
  return row >= 9;
}

Glyph& component(HanFont& font, int id) {
  if (id < kVowelBase) return font.initial[id / 19][id % 19];
  if (id < kFinalBase) return font.vowel[(id - kVowelBase) / 21][(id - kVowelBase) % 21];
  return font.final[id - kFinalBase];
}

// The components of a syllable; the third is -1 without a final consonant.
std::array<int, 3> components_of(int syllable) {
  const Parts p = syllable_parts(syllable);
  const bool f = p.final != 0;
  return {initial_group(p.vowel, f) * 19 + p.initial, kVowelBase + vowel_group(f) * 21 + p.vowel,
          f ? kFinalBase + final_glyph(p.final) : -1};
}

}  // namespace

bool reference_syllables(const HexFont& font, std::vector<Glyph>& out, std::string& error) {
  out.assign(kSyllables, Glyph{});
  for (int s = 0; s < kSyllables; ++s) {
    const auto it = font.find(0xAC00 + s);
    if (it == font.end() || it->second.width != 16) {
      error = "no 16 x 16 glyph for syllable U+" + code_point(0xAC00 + s);
      return false;
    }
    out[s] = it->second;
  }
  return true;
}

namespace {

// One pixel position of all components: the pixels of different positions do not interact
// (a drawing is the OR of its components), so each position is fitted on its own.
struct PixelProblem {
  std::vector<std::array<int, 3>> parts;  // per syllable
  std::vector<std::vector<int>> users;    // per component
  std::vector<char> want;                 // per syllable: the reference pixel
  std::vector<char> frozen;               // per component: kept as designed

  int cost(const std::vector<char>& x) const {
    int n = 0;
    for (std::size_t s = 0; s < parts.size(); ++s) {
      const auto& p = parts[s];
      const bool on = x[p[0]] || x[p[1]] || (p[2] >= 0 && x[p[2]]);
      n += on != static_cast<bool>(want[s]);
    }
    return n;
  }

  // Sets each component to its better value given the others, until none changes.
  void descend(std::vector<char>& x) const {
    for (bool changed = true; changed;) {
      changed = false;
      for (int id = 0; id < kComponents; ++id) {
        if (frozen[id]) continue;
        int ink = 0, blank = 0;
        for (int s : users[id]) {
          bool covered = false;
          for (int other : parts[s])
            if (other >= 0 && other != id && x[other]) covered = true;
          if (covered) continue;
          if (want[s])
            ++ink;
          else
            ++blank;
        }
        if (!x[id] && ink > blank) x[id] = 1, changed = true;
        if (x[id] && blank > ink) x[id] = 0, changed = true;
      }
    }
  }
};

}  // namespace

namespace {

bool stem_down(int vowel) {
  return vowel == 13 || vowel == 14 || vowel == 15 || vowel == 16 || vowel == 17;
}

// Fits the components not held, pixel by pixel, to the syllables taken. Starts: the font as it
// is, what all users of a component share, then random ones; the best result wins.
void fit_pixels(HanFont& font, const std::vector<Glyph>& reference, const std::vector<char>& taken,
                const std::vector<char>& held, int restarts) {
  PixelProblem problem;
  problem.users.resize(kComponents);
  std::vector<int> syllables;
  for (int s = 0; s < kSyllables; ++s) {
    if (!taken[s]) continue;
    const int k = static_cast<int>(syllables.size());
    syllables.push_back(s);
    problem.parts.push_back(components_of(s));
    for (int id : problem.parts.back())
      if (id >= 0) problem.users[id].push_back(k);
  }
  problem.want.resize(syllables.size());
  problem.frozen.resize(kComponents);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 16; ++b) {
      const std::uint16_t bit = 0x8000 >> b;
      for (std::size_t k = 0; k < syllables.size(); ++k)
        problem.want[k] = (reference[syllables[k]].rows[r] & bit) != 0;
      for (int id = 0; id < kComponents; ++id)
        problem.frozen[id] = held[id] || !allowed(id, r, b) || problem.users[id].empty();
      std::vector<char> best;
      int best_cost = -1;
      for (int start = 0; start < 2 + restarts; ++start) {
        std::vector<char> x(kComponents);
        for (int id = 0; id < kComponents; ++id) {
          const bool now = (component(font, id).rows[r] & bit) != 0;
          if (problem.frozen[id]) {
            x[id] = now && allowed(id, r, b);
          } else if (start == 0) {
            x[id] = now;
          } else if (start == 1) {
            x[id] = 1;
            for (int k : problem.users[id]) x[id] = x[id] && problem.want[k];
          } else {
            x[id] = next() % 4 == 0;
          }
        }
        problem.descend(x);
        const int c = problem.cost(x);
        if (best_cost < 0 || c < best_cost) best_cost = c, best = x;
      }
      for (int id = 0; id < kComponents; ++id) {
        Glyph& g = component(font, id);
        g.rows[r] = static_cast<std::uint16_t>(best[id] ? g.rows[r] | bit : g.rows[r] & ~bit);
      }
    }
}

}  // namespace

HanFont fit_han_font(const std::vector<Glyph>& reference) {
  // The initials above ㅗ ㅛ ㅡ and ㅘ ㅙ ㅚ ㅢ also stand above ㅜ ㅠ and ㅝ ㅞ ㅟ, which
  // Unifont draws with its consonant higher. The initials are fitted to the first kind alone,
  // the stem-down vowels are then drawn to suit them, and last everything is fitted together.
  HanFont font;
  std::vector<char> taken(kSyllables), held(kComponents, 0);
  for (int s = 0; s < kSyllables; ++s) taken[s] = !stem_down(syllable_parts(s).vowel);
  fit_pixels(font, reference, taken, held, 10);
  std::fill(taken.begin(), taken.end(), 1);
  for (int id = 0; id < kComponents; ++id) {
    const bool vowel = id >= kVowelBase && id < kFinalBase;
    held[id] = !(vowel && stem_down((id - kVowelBase) % 21));
  }
  fit_pixels(font, reference, taken, held, 10);
  std::fill(held.begin(), held.end(), 0);
  fit_pixels(font, reference, taken, held, 10);
  return font;
}

Composition measure_composition(const std::vector<Glyph>& drawn,
                                const std::vector<Glyph>& reference) {
  Composition c;
  long total = 0;
  for (int s = 0; s < kSyllables; ++s) {
    const int d = distance(drawn[s], reference[s]);
    total += d;
    if (d == 0) ++c.exact;
  }
  c.mean_difference = static_cast<double>(total) / kSyllables;

  std::vector<std::array<std::uint64_t, 4>> words(kSyllables);
  for (int s = 0; s < kSyllables; ++s)
    for (int w = 0; w < 4; ++w) {
      std::uint64_t v = 0;
      for (int r = 0; r < 4; ++r) v = v << 16 | drawn[s].rows[w * 4 + r];
      words[s][w] = v;
    }
  c.min_distance = 257;
  for (int a = 0; a < kSyllables; ++a)
    for (int b = a + 1; b < kSyllables; ++b) {
      int d = 0;
      for (int w = 0; w < 4; ++w) d += std::popcount(words[a][w] ^ words[b][w]);
      if (d < c.min_distance) c.min_distance = d, c.closest_a = a, c.closest_b = b;
    }
  return c;
}

}  // namespace tools
