#include "tools/core/han_fit.h"

#include <bit>
#include <cstdint>

namespace tools {
namespace {

// Components by number: initials 0..113 (group x 19 + letter), vowels 114..155
// (114 + group x 21 + letter), finals 156..183.
constexpr int kVowelBase = 114;
constexpr int kFinalBase = 156;
constexpr int kComponents = 184;
constexpr int kCoreShare = 8;  // tenths of a vowel's syllables that must share a pixel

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
      error = "no 16 x 16 glyph for syllable U+" + std::to_string(0xAC00 + s);
      return false;
    }
    out[s] = it->second;
  }
  return true;
}

std::vector<Glyph> compose_all(const HanFont& font) {
  std::vector<Glyph> out(kSyllables);
  for (int s = 0; s < kSyllables; ++s) out[s] = compose(font, s);
  return out;
}

long total_difference(const HanFont& font, const std::vector<Glyph>& reference) {
  long total = 0;
  for (int s = 0; s < kSyllables; ++s) total += distance(compose(font, s), reference[s]);
  return total;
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

HanFont fit_han_font(const std::vector<Glyph>& reference) {
  PixelProblem problem;
  problem.parts.resize(kSyllables);
  problem.users.resize(kComponents);
  problem.want.resize(kSyllables);
  problem.frozen.assign(kComponents, 0);
  for (int s = 0; s < kSyllables; ++s) {
    problem.parts[s] = components_of(s);
    for (int id : problem.parts[s])
      if (id >= 0) problem.users[id].push_back(s);
  }

  // The vowels that stand below a consonant with a stem down (ㅜ ㅠ ㅝ ㅞ ㅟ) share their
  // initials' shapes with vowels that have none; they are drawn as what most of their
  // syllables have in common, and the other components are fitted around them.
  HanFont font;
  auto design = [&](int id) {
    problem.frozen[id] = 1;
    const auto& users = problem.users[id];
    Glyph& g = component(font, id);
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 16; ++b) {
        int n = 0;
        for (int s : users) n += (reference[s].rows[r] >> (15 - b)) & 1;
        if (n * 10 >= static_cast<int>(users.size()) * kCoreShare)
          g.rows[r] |= static_cast<std::uint16_t>(0x8000 >> b);
      }
  };
  for (int group = 0; group < 2; ++group)
    for (int v : {13, 14, 15, 16, 17}) design(kVowelBase + group * 21 + v);
  // Fitted freely, the final ㄷ takes the right stroke of ㅁ and 갇 reads as 감.
  design(kFinalBase + 6);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 16; ++b) {
      const std::uint16_t bit = 0x8000 >> b;
      for (int s = 0; s < kSyllables; ++s) problem.want[s] = (reference[s].rows[r] & bit) != 0;
      // Starts: what all users of a component share, then random ones; the best result wins.
      std::vector<char> best;
      int best_cost = kSyllables + 1;
      for (int start = 0; start < 12; ++start) {
        std::vector<char> x(kComponents);
        for (int id = 0; id < kComponents; ++id) {
          if (problem.frozen[id]) {
            x[id] = (component(font, id).rows[r] & bit) != 0;
          } else if (start == 0) {
            x[id] = !problem.users[id].empty();
            for (int s : problem.users[id]) x[id] = x[id] && problem.want[s];
          } else {
            x[id] = next() % 4 == 0;
          }
        }
        problem.descend(x);
        const int c = problem.cost(x);
        if (c < best_cost) best_cost = c, best = x;
      }
      for (int id = 0; id < kComponents; ++id)
        if (best[id] && !problem.frozen[id]) component(font, id).rows[r] |= bit;
    }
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
