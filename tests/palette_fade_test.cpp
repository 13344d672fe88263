// The reference palette, the default palette, display transfers, every fade form and grey tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/palette.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;
using Palette = std::array<std::uint8_t, kPaletteBytes>;

pc::Machine& machine() {
  return *pc::Machine::current();
}

// Returns a copy, so a palette taken earlier keeps its colours when the display changes
// afterwards. The before-and-after checks depend on this.
Palette shown() {
  Palette p;
  std::memcpy(p.data(), machine().dac(), kPaletteBytes);
  return p;
}

// Colour i of a palette.
std::array<int, 3> colour(const Palette& p, int i) {
  return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
}

// A palette whose colours all differ, every component within 0 to 63.
Palette ramp() {
  Palette p;
  // Colour i comes to (22i, 22i + 7, 22i + 14), each modulo 64: colour 1 is (22, 29, 36) and
  // colour 255 is (42, 49, 56). The expected values in the fade tests are worked out from these,
  // so a change of formula means new tables there.
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 64);
  return p;
}

Palette single(int r, int g, int b) {
  Palette p;
  for (int i = 0; i < 256; ++i) p[i * 3] = r, p[i * 3 + 1] = g, p[i * 3 + 2] = b;
  return p;
}

// Samples the display every millisecond while a fade runs and keeps each palette that stays for
// two samples in a row (a burst of 256 entries takes less than a millisecond) and differs from
// the one kept before it.
class Recorder {
 public:
  Recorder() : state_(std::make_shared<State>()) {
    // What the display holds at the start counts as already kept, so it is not recorded. A fade
    // step that looks the same as the starting display therefore leaves no entry.
    state_->kept = state_->last = shown();
    sample(state_);
  }
  // The sample already scheduled still runs once after this. It finds the flag set and returns
  // without scheduling another, which ends the chain.
  ~Recorder() { state_->stopped = true; }
  const std::vector<Palette>& seen() const { return state_->seen; }

 private:
  // Held through a shared pointer because a scheduled sample can outlive the Recorder; the
  // callback's own copy keeps the state valid until then.
  struct State {
    Palette last, kept;
    std::vector<Palette> seen;
    bool stopped = false;
  };
  static void sample(const std::shared_ptr<State>& state) {
    if (state->stopped) return;
    const Palette now = shown();
    // A half-written burst differs from the sample before or after it and fails the first test.
    // Samples A, mixed, B, B, B record B once: the first B differs from the mixed one, the second
    // is recorded, and the third equals the one kept.
    if (now == state->last && now != state->kept) {
      state->seen.push_back(now);
      state->kept = now;
    }
    state->last = now;
    // Each sample schedules the next, so recording goes on only while machine time advances. The
    // lambda captures the pointer by value to hold the state until it runs.
    machine().schedule(machine().now() + pc::MachineTime::from_ms(1), [state] { sample(state); });
  }
  std::shared_ptr<State> state_;
};

using Colours = std::vector<std::array<int, 3>>;

// Colour i of each palette.
Colours track(const std::vector<Palette>& palettes, int i) {
  Colours out;
  for (const Palette& p : palettes) out.push_back(colour(p, i));
  return out;
}

// Every component of every palette between its start and its end, never going back.
testing::AssertionResult steady(const std::vector<Palette>& seen, const Palette& from,
                                const Palette& to) {
  // The first palette is compared with the start itself, so a step back right at the beginning is
  // caught too.
  Palette last = from;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (int k = 0; k < kPaletteBytes; ++k) {
      const int lo = std::min(from[k], to[k]), hi = std::max(from[k], to[k]);
      // Where both ends are equal the second branch is taken, but the range check already decides:
      // lo equals hi, so only that one value passes.
      const bool back = from[k] < to[k] ? seen[i][k] < last[k] : seen[i][k] > last[k];
      if (seen[i][k] < lo || seen[i][k] > hi || back) {
        return testing::AssertionFailure()
               << "palette " << i << " byte " << k << ": " << int(seen[i][k]) << " after "
               << int(last[k]) << ", from " << int(from[k]) << " to " << int(to[k]);
      }
    }
    last = seen[i];
  }
  return testing::AssertionSuccess();
}

class PaletteTest : public MachineTest {
 protected:
  void SetUp() override {
    // A scene palette in the display and in the reference copy.
    scene = ramp();
    change_palette(scene.data());
    // Copies the display into `_palette`, so it has to come after the display is written. The
    // tests then begin with both equal to `scene`.
    fix_palette();
  }
  Palette scene;
};

TEST_F(PaletteTest, DefaultPaletteTable) {
  // Spot checks across the ramps of the table.
  const struct {
    int entry, r, g, b;
  } cells[] = {{0, 0, 0, 0},      {6, 42, 21, 0},    {15, 63, 63, 63},  {16, 59, 59, 59},
               {31, 8, 8, 8},     {32, 63, 0, 0},    {100, 1, 50, 0},   {115, 31, 63, 62},
               {137, 46, 47, 63}, {200, 63, 44, 32}, {224, 0, 0, 0},    {231, 32, 12, 0},
               {243, 10, 49, 45}, {247, 11, 10, 49}, {254, 49, 10, 10}, {255, 63, 63, 63}};
  for (const auto& c : cells) {
    EXPECT_EQ(default_palette[c.entry * 3], c.r) << c.entry;
    EXPECT_EQ(default_palette[c.entry * 3 + 1], c.g) << c.entry;
    EXPECT_EQ(default_palette[c.entry * 3 + 2], c.b) << c.entry;
  }
  // The display takes six bits for each component, so 63 is full intensity.
  for (int i = 0; i < kPaletteBytes; ++i) EXPECT_LE(default_palette[i], 63) << i;
}

TEST_F(PaletteTest, DefaultPaletteThenFixLeavesTheCopyEqualToTheTable) {
  dp_palette();
  EXPECT_EQ(std::memcmp(machine().dac(), default_palette, kPaletteBytes), 0);
  EXPECT_EQ(std::memcmp(_palette, scene.data(), kPaletteBytes), 0);  // untouched until fixed
  fix_palette();
  EXPECT_EQ(std::memcmp(_palette, default_palette, kPaletteBytes), 0);
}

TEST_F(PaletteTest, RetraceWaitEndsInTheRetraceAndCostsMachineTime) {
  // Out of the retrace first, then wait for the next one: at most one frame at 70 Hz.
  while (pc::inportb(0x3DA) & 0x08) {
  }
  // The loop above left any retrace in progress. Without it the wait could return at once and the
  // check for time spent would fail. The upper bound is one frame, 14285 us, plus 100 us of slack.
  const auto start = machine().now();
  wait_write_dac();
  EXPECT_NE(pc::inportb(0x3DA) & 0x08, 0);
  const auto took = (machine().now() - start).us();
  EXPECT_GT(took, 0u);
  EXPECT_LE(took, 1000000u / 70 + 100);
  // Already in the retrace: returns at once.
  const auto again = machine().now();
  wait_write_dac();
  EXPECT_LE((machine().now() - again).us(), 5u);
}

TEST_F(PaletteTest, EntryTransfers) {
  set_palette(7, 1, 2, 3);
  EXPECT_EQ(colour(shown(), 7), (std::array<int, 3>{1, 2, 3}));

  const std::uint8_t part[] = {10, 11, 12, 20, 21, 22};
  // The source holds just the entries to write: its first three bytes go to entry 254, not to
  // entry 0.
  change_palette_part(part, 254, 2);
  EXPECT_EQ(colour(shown(), 254), (std::array<int, 3>{10, 11, 12}));
  EXPECT_EQ(colour(shown(), 255), (std::array<int, 3>{20, 21, 22}));
  EXPECT_EQ(colour(shown(), 253), colour(scene, 253));

  std::uint8_t back[9] = {};
  fix_palette_array(back, 253, 3);
  // The array was filled from entry 253 on, so entry 254 begins three bytes in.
  EXPECT_EQ(std::memcmp(back + 3, part, 6), 0);
  EXPECT_EQ(back[0], scene[253 * 3]);
  // Nothing of these touches the reference copy.
  EXPECT_EQ(std::memcmp(_palette, scene.data(), kPaletteBytes), 0);
}

TEST_F(PaletteTest, AllPaletteThenRecover) {
  all_palette(5);
  EXPECT_EQ(shown(), single(scene[15], scene[16], scene[17]));
  // Besides checking the recovery, this clears the display of colour 5; otherwise the call with
  // 256 + 5 would pass even if it wrote nothing.
  recover_palette();
  EXPECT_EQ(shown(), scene);
  // Only the low byte of the index names an entry.
  all_palette(256 + 5);
  EXPECT_EQ(shown(), single(scene[15], scene[16], scene[17]));
  EXPECT_EQ(std::memcmp(_palette, scene.data(), kPaletteBytes), 0);
}

TEST_F(PaletteTest, StepLevelsFallAndRiseByTruncation) {
  // A component falling from 63 to 0 and one rising from 0 to 63, over 64 levels.
  Palette p = single(63, 0, 30);
  p[0] = 0, p[1] = 63, p[2] = 30;  // entry 0, the target, is (0, 63, 30)
  change_palette(p.data());
  // The step functions work from the reference copy, not from what the previous level left on the
  // display, so the test palette must be stored there first.
  fix_palette();
  const struct {
    int level, red, green;
  } levels[] = {{0, 63, 0},   {1, 63, 0},  {2, 62, 1}, {3, 61, 2},
                {32, 32, 31}, {63, 1, 62}, {64, 0, 63}};
  for (const auto& l : levels) {
    // The change is cut to a whole number and then applied to the start. At level 2 it is 63 * 2 /
    // 64 = 1.97, cut to 1: red falls to 62 and green rises to 1. At level 1 it is still 0. Blue is
    // 30 at both ends and stays.
    fade_out_step(0, static_cast<std::uint8_t>(l.level));
    EXPECT_EQ(colour(shown(), 9), (std::array<int, 3>{l.red, l.green, 30})) << l.level;
    EXPECT_EQ(colour(shown(), 0), (std::array<int, 3>{0, 63, 30})) << l.level;
  }
  // Fading in from entry 0, the rising and falling roles change over.
  const struct {
    int level, red, green;
  } in_levels[] = {{0, 0, 63}, {1, 0, 63}, {2, 1, 62}, {3, 2, 61}, {64, 63, 0}};
  for (const auto& l : in_levels) {
    fade_in_step(0, static_cast<std::uint8_t>(l.level));
    EXPECT_EQ(colour(shown(), 9), (std::array<int, 3>{l.red, l.green, 30})) << l.level;
  }
}

TEST_F(PaletteTest, StepFormsAtTheirEnds) {
  fade_in_step(3, 0);
  EXPECT_EQ(shown(), single(scene[9], scene[10], scene[11]));
  // The display holds only colour 3 at this point, so the scene's colours can come only from the
  // reference copy.
  fade_in_step(3, 64);
  EXPECT_EQ(shown(), scene);
  fade_out_step(3, 0);
  EXPECT_EQ(shown(), scene);
  fade_out_step(3, 64);
  EXPECT_EQ(shown(), single(scene[9], scene[10], scene[11]));

  const Palette to = single(5, 6, 7);
  fade_change_step(scene.data(), to.data(), 0);
  EXPECT_EQ(shown(), scene);
  fade_change_step(scene.data(), to.data(), 32);
  // Half of each difference, cut toward the start: 0 to 5 gives 2, 7 to 6 stays at 7, and 14 to 7
  // falls by 3 to 11.
  EXPECT_EQ(colour(shown(), 0), (std::array<int, 3>{2, 7, 11}));      // half-way from (0, 7, 14)
  EXPECT_EQ(colour(shown(), 255), (std::array<int, 3>{24, 28, 32}));  // and from (42, 49, 56)
  fade_change_step(scene.data(), to.data(), 64);
  EXPECT_EQ(shown(), to);
  EXPECT_EQ(std::memcmp(_palette, scene.data(), kPaletteBytes), 0);
}

TEST_F(PaletteTest, NoStepsWritesAndWaitsNothing) {
  // One colour everywhere differs from the scene and from the ends of the first four fades, so a
  // stray write of theirs would show.
  all_palette(0);
  const Palette before = shown();
  const auto start = machine().now();
  fade_out(1, 0, 500);
  fade_in(1, 0, 500);
  fade_out_rgb(1, 2, 3, 0, 500);
  fade_in_part(1, 0, 500, 10, 20);
  fade_change(scene.data(), before.data(), 0, 500);
  // Exact equality: with no steps, not even a wait for the retrace may take place.
  EXPECT_EQ(machine().now(), start);
  EXPECT_EQ(shown(), before);
}

TEST_F(PaletteTest, OneStepWaitsOnceThenShowsTheEnd) {
  const auto start = now_ms();
  fade_out(2, 1, 100);
  const auto took = now_ms() - start;
  EXPECT_GE(took, 100u);
  // The allowance of 15 ms covers one wait for the retrace, at most about 14.3 ms at 70 Hz.
  EXPECT_LE(took, 100u + 15);
  EXPECT_EQ(shown(), single(scene[6], scene[7], scene[8]));
  fade_in(2, 1, 0);
  EXPECT_EQ(shown(), scene);
}

TEST_F(PaletteTest, FadeOutShowsEveryStepAndKeepsTheTargetEntry) {
  const Palette end = single(scene[12], scene[13], scene[14]);
  std::vector<Palette> seen;
  const auto start = now_ms();
  {
    Recorder r;
    fade_out(4, 64, 25);
    const auto took = now_ms() - start;
    EXPECT_GE(took, 64u * 25);
    EXPECT_LE(took, 64u * (25 + 15));
    advance_ms(2);  // the last palette stays for two samples
    seen = r.seen();
  }
  // 62 distinct palettes of the 64 steps; colours 0 and 255 at the first, one half-way, the last.
  ASSERT_EQ(seen.size(), 62u);
  EXPECT_TRUE(steady(seen, scene, end));
  EXPECT_EQ(colour(seen[0], 0), (std::array<int, 3>{0, 7, 14}));
  EXPECT_EQ(colour(seen[0], 255), (std::array<int, 3>{42, 49, 56}));
  // Index 31 is level 34, since two levels show nothing new. At level 1 each change is below one.
  // Levels 32 and 33 look alike because all differences from colour 4 are even and at most 38:
  // half of one is whole, and one more level adds less than one. For colour 0, 24 * 34 / 64 =
  // 12.75 gives 12; for colour 255, 18 * 34 / 64 = 9.56 gives 33.
  EXPECT_EQ(colour(seen[31], 0), (std::array<int, 3>{12, 19, 26}));
  EXPECT_EQ(colour(seen[31], 255), (std::array<int, 3>{33, 40, 47}));
  EXPECT_EQ(seen[61], end);
  for (const Palette& p : seen) EXPECT_EQ(colour(p, 4), colour(scene, 4));
  EXPECT_EQ(shown(), end);
  EXPECT_EQ(std::memcmp(_palette, scene.data(), kPaletteBytes), 0);
}

TEST_F(PaletteTest, FadeFormsRunFromTheirStartToTheirEnd) {
  const Palette black = single(0, 0, 0);
  const Palette c15 = single(scene[45], scene[46], scene[47]);
  const Palette rgb = single(63, 10, 0);
  const Palette other = ramp();
  Palette reversed;
  // Mirrors each component, so some rise and others fall within one fade: colour 1 goes from (22,
  // 29, 36) to (41, 34, 27).
  for (int i = 0; i < kPaletteBytes; ++i) reversed[i] = static_cast<std::uint8_t>(63 - other[i]);
  const struct {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the reversed palette is
    // passed as an argument and the ramp is built again inside.
    void (*fade)(const Palette&);
    Palette from, to;
    // Step k of n shows the start plus the difference times k / n, cut toward the start. In
    // fade_in, red of colour 1 goes from 10 to 22 in 10 steps: step 4 adds 4.8 and shows 14, step
    // 5 adds 6 and shows 16.
    Colours colour1, colour255;  // at each step: one palette a step, each truncated toward
                                 // its start
  } forms[] = {
      {"fade_in",
       [](const Palette&) { fade_in(15, 10, 20); },
       c15,
       scene,
       {{11, 18, 25},
        {12, 19, 26},
        {13, 20, 27},
        {14, 21, 28},
        {16, 23, 30},
        {17, 24, 31},
        {18, 25, 32},
        {19, 26, 33},
        {20, 27, 34},
        {22, 29, 36}},
       {{13, 20, 27},
        {16, 23, 30},
        {19, 26, 33},
        {22, 29, 36},
        {26, 33, 40},
        {29, 36, 43},
        {32, 39, 46},
        {35, 42, 49},
        {38, 45, 52},
        {42, 49, 56}}},
      {"fade_out_rgb",
       [](const Palette&) { fade_out_rgb(63, 10, 0, 7, 20); },
       scene,
       rgb,
       {{27, 27, 31},
        {33, 24, 26},
        {39, 21, 21},
        {45, 19, 16},
        {51, 16, 11},
        {57, 13, 6},
        {63, 10, 0}},
       {{45, 44, 48},
        {48, 38, 40},
        {51, 33, 32},
        {54, 27, 24},
        {57, 22, 16},
        {60, 16, 8},
        {63, 10, 0}}},
      {"fade_in_rgb",
       [](const Palette&) { fade_in_rgb(0, 0, 0, 5, 20); },
       black,
       scene,
       {{4, 5, 7}, {8, 11, 14}, {13, 17, 21}, {17, 23, 28}, {22, 29, 36}},
       {{8, 9, 11}, {16, 19, 22}, {25, 29, 33}, {33, 39, 44}, {42, 49, 56}}},
      {"fade_change",
       [](const Palette& r) {
         const Palette from = ramp();
         fade_change(from.data(), r.data(), 9, 20);
       },
       other,
       reversed,
       {{24, 29, 35},
        {26, 30, 34},
        {28, 30, 33},
        {30, 31, 32},
        {32, 31, 31},
        {34, 32, 30},
        {36, 32, 29},
        {38, 33, 28},
        {41, 34, 27}},
       {{40, 46, 51},
        {38, 42, 46},
        {35, 38, 40},
        {33, 34, 35},
        {31, 30, 29},
        {28, 26, 24},
        {26, 22, 18},
        {24, 18, 13},
        {21, 14, 7}}},
  };
  for (const auto& f : forms) {
    // Each form leaves its own end on the display. Going back to the scene gives every recorder
    // the same starting palette.
    recover_palette();
    std::vector<Palette> seen;
    {
      Recorder r;
      f.fade(reversed);
      // Time for two more samples, without which the last palette would not be recorded.
      advance_ms(2);
      seen = r.seen();
    }
    // Comparing whole lists also checks the number of palettes, so a step left out or shown twice
    // with different colours fails.
    EXPECT_EQ(track(seen, 1), f.colour1) << f.name;
    EXPECT_EQ(track(seen, 255), f.colour255) << f.name;
    EXPECT_TRUE(steady(seen, f.from, f.to)) << f.name;
    EXPECT_EQ(shown(), f.to) << f.name;
    EXPECT_EQ(std::memcmp(_palette, scene.data(), kPaletteBytes), 0) << f.name;
  }
}

TEST_F(PaletteTest, PartFormsWriteOnlyTheirEntries) {
  const Palette c1 = single(scene[3], scene[4], scene[5]);
  // The last two arguments are the first entry and the count: entries 100 to 109, which are bytes
  // 300 to 329.
  fade_out_part(1, 4, 0, 100, 10);
  Palette expect = scene;
  std::memcpy(expect.data() + 300, c1.data(), 30);
  EXPECT_EQ(shown(), expect);

  all_palette(9);
  const Palette grey = shown();
  // Outside the range the display keeps colour 9; a fade in of a part does not bring back the rest
  // of the scene.
  fade_in_part(9, 4, 0, 100, 10);
  expect = grey;
  std::memcpy(expect.data() + 300, scene.data() + 300, 30);
  EXPECT_EQ(shown(), expect);

  recover_palette();
  const Palette to = single(1, 2, 3);
  fade_change_part(scene.data(), to.data(), 3, 0, 0, 2);
  expect = scene;
  std::memcpy(expect.data(), to.data(), 6);
  EXPECT_EQ(shown(), expect);
}

TEST_F(PaletteTest, PartFormsStopAtEntry255) {
  // Entries past 255 do not exist in the copy or the arrays: the count is cut there.
  const Palette to = single(1, 2, 3);
  fade_change_part(scene.data(), to.data(), 2, 0, 250, 100);
  Palette expect = scene;
  // Only entries 250 to 255 are left of the 100 asked for: 6 entries, 18 bytes from offset 750.
  std::memcpy(expect.data() + 750, to.data(), 18);
  EXPECT_EQ(shown(), expect);
  recover_palette();
  // The largest count on the last entry: 255 + 65535 would wrap to 254 in 16 bits, so the cut must
  // hold for sums beyond that range too.
  fade_out_part(0, 1, 0, 255, 65535);
  expect = scene;
  std::memcpy(expect.data() + 765, scene.data(), 3);
  EXPECT_EQ(shown(), expect);
}

TEST_F(PaletteTest, GrayPalette) {
  Palette p = single(0, 0, 0);
  const int rgb[][3] = {{63, 63, 63}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {10, 20, 30}};
  for (int i = 0; i < 5; ++i)
    p[i * 3] = rgb[i][0], p[i * 3 + 1] = rgb[i][1], p[i * 3 + 2] = rgb[i][2];
  change_palette(p.data());
  fix_palette();
  // White gives 61 and not 63 because each component's share is cut to a whole number before the
  // sum: 18 + 37 + 6.
  const int grey[] = {61, 18, 37, 6, 3 + 11 + 3};
  const struct {
    int mode, r, g, b;  // 1 where the grey level goes
  } modes[] = {{0, 1, 1, 1}, {1, 0, 0, 1}, {2, 0, 1, 0}, {4, 1, 0, 0}};
  for (const auto& m : modes) {
    Palette out;
    // No component can reach 99, so a byte left unwritten stands out. Components without the grey
    // level must come back as 0.
    out.fill(99);
    gray_palette(static_cast<std::uint8_t>(m.mode), out.data());
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(colour(out, i), (std::array<int, 3>{grey[i] * m.r, grey[i] * m.g, grey[i] * m.b}))
          << m.mode << " " << i;
    }
  }
  // The modes are not bit masks: 3 does not combine 1 and 2. An unknown mode leaves the output
  // array as it was.
  for (int mode : {3, 5, 255}) {
    Palette out;
    out.fill(99);
    gray_palette(static_cast<std::uint8_t>(mode), out.data());
    EXPECT_EQ(out, [] {
      Palette same;
      same.fill(99);
      return same;
    }());
  }
  EXPECT_EQ(shown(), p);  // the display is not written
}

}  // namespace
