/*
 * Moves colours between memory and the VGA's DAC and computes the fades between two palettes.
 * Every write of more than one entry ends in write_dac, which waits for the retrace and sends one
 * burst. A fade describes its two ends as Sources, blend mixes them into a work palette on the
 * stack, and run_fade or step_fade sends that to the display. The shared state is `_palette`:
 * fix_palette refills it from the display, while the fades, gray_palette and recover_palette read
 * it.
 */
#include "lib/palette.h"

#include "lib/common.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/vga.h"

namespace tessera {
namespace {

using pc::kDacData, pc::kDacReadIndex, pc::kDacWriteIndex, pc::kInputStatus, pc::kRetraceBit;
constexpr int kStepLevels = 64;

// Takes packed colours: colours[0] is the red of entry start, whatever start is. The count is not
// cut here, so callers must keep start + count within 256.
void write_dac(const std::uint8_t* colours, std::uint8_t start, std::uint32_t count) {
  // The wait comes before interrupts go off; the other way round, they would stay blocked for as
  // long as the retrace takes to arrive.
  wait_write_dac();
  // The cycling tick writes the same entry position: it must not land inside the burst.
  const pc::InterruptState saved = pc::save_and_disable();
  // One index write is enough for the whole burst, because the DAC moves to the next entry by
  // itself after every third data byte.
  pc::outportb(kDacWriteIndex, start);
  const std::uint32_t bytes = count * 3;
  for (std::uint32_t i = 0; i < bytes; ++i) pc::outportb(kDacData, colours[i]);
  pc::restore(saved);
}

// The part forms cover entries start to start + count - 1; the copy has no entries past 255.
std::uint16_t entries_from(std::uint8_t start, std::uint16_t count) {
  // Between 1 and 256, since start is at most 255. With start 250 and count 10, room is 6 and only
  // entries 250 to 255 are faded.
  const std::uint16_t room = 256 - start;
  return count < room ? count : room;
}

// A colour source: one colour for every entry (stride 0) or a palette (stride 3).
struct Source {
  // Borrowed, not copied: the bytes must stay alive and in place until the last blend that reads
  // them.
  const std::uint8_t* colours;
  int stride;
};

// Writes count colours packed from out[0]; the caller decides which display entry the first one
// goes to. steps must not be 0, as it is the divisor.
void blend(Source a, Source b, int s, int steps, int count, std::uint8_t* out) {
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* pa = a.colours + i * a.stride;
    const std::uint8_t* pb = b.colours + i * b.stride;
    for (int k = 0; k < 3; ++k) {
      // Signed 16-bit difference and product, truncated toward zero.
      const int diff = static_cast<std::int16_t>(pb[k] - pa[k]);
      // From 10 to 63 with s = 1 of 4, 53 / 4 gives 13 and the result is 23; from 63 to 10, -53 /
      // 4 gives -13 and the result is 50. At s = steps the move is the whole difference, so a fade
      // ends exactly on its target. With components up to 63 and s up to 255 the product stays
      // within 16065 either way, which fits 16 bits.
      const int moved = static_cast<std::int16_t>(diff * s) / steps;
      out[i * 3 + k] = static_cast<std::uint8_t>(pa[k] + moved);
    }
  }
}

// Each step is computed afresh from the two ends, not from the step before, so rounding does not
// build up. The palette at s = 0 is never sent: a fade in over 4 steps begins a quarter of the way
// from its start colour. With steps 0 nothing is written at all. The count must be at most 256,
// the size of work.
void run_fade(Source a, Source b, std::uint8_t steps, std::uint16_t delay, std::uint8_t start,
              std::uint16_t count) {
  std::uint8_t work[kPaletteBytes];
  // s is an int so that the loop can end when steps is 255; an 8-bit counter would wrap to 0 and
  // go on.
  for (int s = 1; s <= steps; ++s) {
    if (delay != 0) delay_program(delay);
    blend(a, b, s, steps, count, work);
    write_dac(work, start, count);
  }
}

// Shows a single point of a fade and leaves the pacing to the caller. Level 0 gives a, 64 gives b,
// and 32 takes a component from 0 to 63 to 2016 / 64 = 31.
void step_fade(Source a, Source b, std::uint8_t level) {
  std::uint8_t work[kPaletteBytes];
  blend(a, b, level, kStepLevels, 256, work);
  change_palette(work);
}

// The target colour is taken once, before the first step.
struct Colour {
  std::uint8_t rgb[3];
};

// Returns a copy, so a cycling tick that rotates `_palette` during a fade's delays cannot change
// the target halfway. The entries read through whole(_palette) have no such copy and follow the
// rotation.
Colour palette_colour(std::uint8_t index) {
  return {{_palette[index * 3], _palette[index * 3 + 1], _palette[index * 3 + 2]}};
}

// Moves the pointer to colour start, so that blend's entry 0 is the first colour of the part.
Source whole(const std::uint8_t* palette, std::uint8_t start = 0) {
  return {palette + start * 3, 3};
}
// The stride of 0 makes blend read the same three bytes for each entry. The result points into c,
// so callers keep the colour in a named local until the fade is over.
Source single(const Colour& c) {
  return {c.rgb, 0};
}

}  // namespace

std::uint8_t _palette[kPaletteBytes];

// clang-format off
const std::uint8_t default_palette[kPaletteBytes] = {
    // 0-7
    0, 0, 0, 0, 0, 42, 0, 42, 0, 0, 42, 42, 42, 0, 0, 42, 0, 42, 42, 21, 0, 42, 42, 42,
    // 8-15
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
    // 16-23
    59, 59, 59, 55, 55, 55, 52, 52, 52, 48, 48, 48, 45, 45, 45, 42, 42, 42, 38, 38, 38, 35, 35, 35,
    // 24-31
    31, 31, 31, 28, 28, 28, 25, 25, 25, 21, 21, 21, 18, 18, 18, 14, 14, 14, 11, 11, 11, 8, 8, 8,
    // 32-39
    63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 0, 50, 0, 0, 47, 0, 0, 44, 0, 0, 41, 0, 0,
    // 40-47
    38, 0, 0, 34, 0, 0, 31, 0, 0, 28, 0, 0, 25, 0, 0, 22, 0, 0, 19, 0, 0, 16, 0, 0,
    // 48-55
    63, 54, 54, 63, 46, 46, 63, 39, 39, 63, 31, 31, 63, 23, 23, 63, 16, 16, 63, 8, 8, 63, 0, 0,
    // 56-63
    63, 42, 23, 63, 38, 16, 63, 34, 8, 63, 30, 0, 57, 27, 0, 51, 24, 0, 45, 21, 0, 39, 19, 0,
    // 64-71
    63, 63, 54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 62, 23, 63, 61, 16, 63, 61, 8, 63, 61, 0,
    // 72-79
    57, 54, 0, 51, 49, 0, 45, 43, 0, 39, 39, 0, 33, 33, 0, 28, 27, 0, 22, 21, 0, 16, 16, 0,
    // 80-87
    52, 63, 23, 49, 63, 16, 45, 63, 8, 40, 63, 0, 36, 57, 0, 32, 51, 0, 29, 45, 0, 24, 39, 0,
    // 88-95
    54, 63, 54, 47, 63, 46, 39, 63, 39, 32, 63, 31, 24, 63, 23, 16, 63, 16, 8, 63, 8, 0, 63, 0,
    // 96-103
    0, 63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 1, 50, 0, 1, 47, 0, 1, 44, 0, 1, 41, 0,
    // 104-111
    1, 38, 0, 1, 34, 0, 1, 31, 0, 1, 28, 0, 1, 25, 0, 1, 22, 0, 1, 19, 0, 1, 16, 0,
    // 112-119
    54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 62, 23, 63, 63, 16, 63, 63, 8, 63, 63, 0, 63, 63,
    // 120-127
    0, 57, 57, 0, 51, 51, 0, 45, 45, 0, 39, 39, 0, 33, 33, 0, 28, 28, 0, 22, 22, 0, 16, 16,
    // 128-135
    23, 47, 63, 16, 44, 63, 8, 42, 63, 0, 39, 63, 0, 35, 57, 0, 31, 51, 0, 27, 45, 0, 23, 39,
    // 136-143
    54, 54, 63, 46, 47, 63, 39, 39, 63, 31, 32, 63, 23, 24, 63, 16, 16, 63, 8, 9, 63, 0, 1, 63,
    // 144-151
    0, 0, 63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 0, 50, 0, 0, 47, 0, 0, 44, 0, 0, 41,
    // 152-159
    0, 0, 38, 0, 0, 34, 0, 0, 31, 0, 0, 28, 0, 0, 25, 0, 0, 22, 0, 0, 19, 0, 0, 16,
    // 160-167
    60, 54, 63, 57, 46, 63, 54, 39, 63, 52, 31, 63, 50, 23, 63, 47, 16, 63, 45, 8, 63, 42, 0, 63,
    // 168-175
    38, 0, 57, 32, 0, 51, 29, 0, 45, 24, 0, 39, 20, 0, 33, 17, 0, 28, 13, 0, 22, 10, 0, 16,
    // 176-183
    63, 54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 63, 23, 63, 63, 16, 63, 63, 8, 63, 63, 0, 63,
    // 184-191
    56, 0, 57, 50, 0, 51, 45, 0, 45, 39, 0, 39, 33, 0, 33, 27, 0, 28, 22, 0, 22, 16, 0, 16,
    // 192-199
    63, 58, 55, 63, 56, 52, 63, 54, 49, 63, 53, 47, 63, 51, 44, 63, 49, 41, 63, 47, 39, 63, 46, 36,
    // 200-207
    63, 44, 32, 63, 41, 28, 63, 39, 24, 60, 37, 23, 58, 35, 22, 55, 34, 21, 52, 32, 20, 50, 31, 19,
    // 208-215
    47, 30, 18, 45, 28, 17, 42, 26, 16, 40, 25, 15, 39, 24, 14, 36, 23, 13, 34, 22, 12, 32, 20, 11,
    // 216-223
    29, 19, 10, 27, 18, 9, 23, 16, 8, 21, 15, 7, 18, 14, 6, 16, 12, 6, 14, 11, 5, 10, 8, 3,
    // 224-231
    0, 0, 0, 60, 52, 16, 60, 48, 12, 52, 40, 8, 48, 32, 4, 40, 24, 0, 36, 16, 4, 32, 12, 0,
    // 232-239
    49, 10, 10, 49, 19, 10, 49, 29, 10, 49, 39, 10, 49, 49, 10, 39, 49, 10, 29, 49, 10, 19, 49, 10,
    // 240-247
    10, 49, 12, 10, 49, 23, 10, 49, 34, 10, 49, 45, 10, 42, 49, 10, 31, 49, 10, 20, 49, 11, 10, 49,
    // 248-255
    22, 10, 49, 33, 10, 49, 44, 10, 49, 49, 10, 43, 49, 10, 32, 49, 10, 21, 49, 10, 10, 63, 63, 63,
};
// clang-format on

void wait_write_dac() {
  // Polls the status port until the retrace bit is set, with no limit on the time.
  while ((pc::inportb(kInputStatus) & kRetraceBit) == 0) {
  }
}

// The DAC expects the three components in the order red, green, blue after the index.
void set_palette(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Four port writes: a cycling tick between them would move the entry position.
  const pc::InterruptState saved = pc::save_and_disable();
  pc::outportb(kDacWriteIndex, index);
  pc::outportb(kDacData, red);
  pc::outportb(kDacData, green);
  pc::outportb(kDacData, blue);
  // Puts back the state found on entry instead of simply enabling interrupts: new_cycle_vect calls
  // this with them already off, and they must stay off until it has finished.
  pc::restore(saved);
}

void dp_palette() {
  write_dac(default_palette, 0, 256);
}

void fix_palette() {
  fix_palette_array(_palette, 0, 256);
}

// Fills the array from its first byte: display entry start lands in palette[0] to palette[2], not
// at start * 3.
void fix_palette_array(std::uint8_t* palette, std::uint8_t start, std::uint16_t count) {
  // On the VGA the read and write positions share one address register, and a rotation
  // written from the tick would also change `_palette` under fix_palette.
  const pc::InterruptState saved = pc::save_and_disable();
  // As with writing, the DAC steps on by itself after each three bytes read, so the index is sent
  // once.
  pc::outportb(kDacReadIndex, start);
  const std::uint32_t bytes = std::uint32_t{count} * 3;
  for (std::uint32_t i = 0; i < bytes; ++i) palette[i] = pc::inportb(kDacData);
  pc::restore(saved);
}

void change_palette(const std::uint8_t* palette) {
  write_dac(palette, 0, 256);
}

// The array holds just the part, with its first colour going to entry start. fade_change_part
// differs: it takes whole palettes.
void change_palette_part(const std::uint8_t* palette, std::uint8_t start, std::uint16_t count) {
  write_dac(palette, start, count);
}

void recover_palette() {
  write_dac(_palette, 0, 256);
}

void all_palette(std::uint16_t index) {
  // Only the low byte counts: index 0x0105 picks entry 5.
  const Colour c = palette_colour(static_cast<std::uint8_t>(index));
  std::uint8_t work[kPaletteBytes];
  // i % 3 repeats red, green, blue through all 768 bytes. The work array keeps `_palette` intact,
  // so recover_palette can bring the picture back.
  for (int i = 0; i < kPaletteBytes; ++i) work[i] = c.rgb[i % 3];
  change_palette(work);
}

void fade_out(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay) {
  const Colour t = palette_colour(colour);
  run_fade(whole(_palette), single(t), steps, delay, 0, 256);
}

// The target colour may lie outside the faded part, as it is looked up in the whole `_palette`.
void fade_out_part(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay, std::uint8_t start,
                   std::uint16_t count) {
  const Colour t = palette_colour(colour);
  run_fade(whole(_palette, start), single(t), steps, delay, start, entries_from(start, count));
}

void fade_out_step(std::uint8_t colour, std::uint8_t level) {
  const Colour t = palette_colour(colour);
  step_fade(whole(_palette), single(t), level);
}

// The target is used as given and need not occur in `_palette`.
void fade_out_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps,
                  std::uint16_t delay) {
  const Colour t{{red, green, blue}};
  run_fade(whole(_palette), single(t), steps, delay, 0, 256);
}

void fade_in(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay) {
  const Colour t = palette_colour(colour);
  run_fade(single(t), whole(_palette), steps, delay, 0, 256);
}

// Both the source pointer and the display position begin at start; moving only one of them would
// show each colour in the wrong entry.
void fade_in_part(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay, std::uint8_t start,
                  std::uint16_t count) {
  const Colour t = palette_colour(colour);
  run_fade(single(t), whole(_palette, start), steps, delay, start, entries_from(start, count));
}

void fade_in_step(std::uint8_t colour, std::uint8_t level) {
  const Colour t = palette_colour(colour);
  step_fade(single(t), whole(_palette), level);
}

void fade_in_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps,
                 std::uint16_t delay) {
  const Colour t{{red, green, blue}};
  run_fade(single(t), whole(_palette), steps, delay, 0, 256);
}

void fade_change(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t steps,
                 std::uint16_t delay) {
  run_fade(whole(from), whole(to), steps, delay, 0, 256);
}

// from and to are whole palettes indexed by display entry: with start 16 the first bytes read are
// from[48] and to[48].
void fade_change_part(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t steps,
                      std::uint16_t delay, std::uint8_t start, std::uint16_t count) {
  run_fade(whole(from, start), whole(to, start), steps, delay, start, entries_from(start, count));
}

void fade_change_step(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t level) {
  step_fade(whole(from), whole(to), level);
}

// The three components are read before anything is stored, so the output may be `_palette` itself.
void gray_palette(std::uint8_t mode, std::uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    const int r = _palette[i * 3], g = _palette[i * 3 + 1], b = _palette[i * 3 + 2];
    // Each term is cut to a whole number before the sum, so white (63, 63, 63) gives 18 + 37 + 6 =
    // 61.
    const auto y = static_cast<std::uint8_t>(30 * r / 100 + 59 * g / 100 + 11 * b / 100);
    std::uint8_t* out = palette + i * 3;
    switch (mode) {
      case 0:
        out[0] = out[1] = out[2] = y;
        break;
      case 1:
        out[0] = 0, out[1] = 0, out[2] = y;
        break;
      case 2:
        out[0] = 0, out[1] = y, out[2] = 0;
        break;
      case 4:
        out[0] = y, out[1] = 0, out[2] = 0;
        break;
      default:
        break;
    }
  }
}

}  // namespace tessera
