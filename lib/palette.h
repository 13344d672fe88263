#pragma once
#include "platform/requires_cxx20.h"
// The display's colour table and the library's reference copy of it, `_palette`, from which
// every fade starts or to which it returns. A palette is 256 colours of red, green, blue, each
// 0 to 63: colour i is bytes 3i, 3i + 1, 3i + 2 (a part of n colours is 3n bytes, its first the
// first entry written). Delays are milliseconds. No call checks its arguments or reports an
// error; components above 63 reach the display as they are.
#include <cstdint>

#include "platform/interrupts.h"

namespace tessera {

// A whole palette: 256 colours of three bytes.
inline constexpr int kPaletteBytes = 768;

// The reference palette. Written only by fix_palette (and by palette cycling); fades read it.
extern std::uint8_t _palette[kPaletteBytes];

// The palette built into the library, sent to the display by dp_palette.
extern const std::uint8_t default_palette[kPaletteBytes];

// Returns as soon as the display is in its vertical retrace (at once if it already is).
void wait_write_dac();

// One display entry, at once, without waiting; with interrupts held off for its four port writes,
// so that a cycling tick cannot move the entry position between the index and the colour.
void set_palette(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The writes of more than one entry wait for the retrace, then send their entries in one burst
// with interrupts held off. The part forms take start + count at most 256: the copy has no
// entries past 255 and the display's entry index wraps to 0.
void dp_palette();   // the default palette to the display; `_palette` untouched
void fix_palette();  // the display's 256 entries into `_palette`
// count display entries from entry start into the array (3 x count bytes), with interrupts held
// off, as a burst is written.
void fix_palette_array(std::uint8_t* palette, std::uint8_t start, std::uint16_t count);
void change_palette(const std::uint8_t* palette);  // all 256 entries
// count colours from the start of the array to entries start to start + count - 1.
void change_palette_part(const std::uint8_t* palette, std::uint8_t start, std::uint16_t count);
void recover_palette();  // `_palette` to the display: undoes any fade
// Every display entry the colour of `_palette` entry index (its low byte).
void all_palette(std::uint16_t index);

// Fades: steps palettes written, the delay waited before each; step s shows, for every
// entry and component, A + trunc((B - A) x s / steps), where A is the palette the fade leaves
// and B the one it reaches:
//   fade_out, fade_out_part, fade_out_step:  A `_palette`,  B `_palette` entry colour, all over
//   fade_out_rgb:                            A `_palette`,  B (red, green, blue), all over
//   fade_in, fade_in_part, fade_in_step:     A `_palette` entry colour, all over,  B `_palette`
//   fade_in_rgb:                             A (red, green, blue), all over,  B `_palette`
//   fade_change, _part, _step:               A from,  B to
// So a fade out and in needs `_palette` to hold the picture's colours first: after loading a
// picture or a palette to the display, call fix_palette (a fade from a `_palette` never filled
// goes from or to black). The _step forms write one palette with level in place of s and 64 in
// place of steps. The _part forms cover entries start to start + count - 1 (cut at entry 255).
// None of them changes `_palette` or the arrays passed in.
void fade_out(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay);
void fade_out_part(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay, std::uint8_t start,
                   std::uint16_t count);
void fade_out_step(std::uint8_t colour, std::uint8_t level);
void fade_out_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps,
                  std::uint16_t delay);
void fade_in(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay);
void fade_in_part(std::uint8_t colour, std::uint8_t steps, std::uint16_t delay, std::uint8_t start,
                  std::uint16_t count);
void fade_in_step(std::uint8_t colour, std::uint8_t level);
void fade_in_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t steps,
                 std::uint16_t delay);
void fade_change(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t steps,
                 std::uint16_t delay);
void fade_change_part(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t steps,
                      std::uint16_t delay, std::uint8_t start, std::uint16_t count);
void fade_change_step(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t level);

// A converted copy of `_palette` into the 768-byte array (not the display): mode 0 grey,
// 1 blue, 2 green, 4 red tones of the luminance; other modes leave the array as it was.
void gray_palette(std::uint8_t mode, std::uint8_t* palette);

// ---------------------------------------------------------------------------------------------
// Palette cycling and palette files: services for library users.

// Cycling: while on, new_cycle_vect on the user tick (vector 0x1C) rotates the entries from
// start_cycle_color to end_cycle_color of `_palette` once every delay_clock + 1 ticks and shows
// them, then calls old_cycle_vect. From the tick the entries are written at once, without waiting
// for the retrace, so that the timer's interrupt is not held off (a fast music timer would lose
// ticks). Every palette transfer of the main program (bursts, set_palette, reads) runs with
// interrupts disabled, so a rotation never lands inside it.
extern std::uint8_t start_cycle_color;
extern std::uint8_t end_cycle_color;
extern std::uint16_t delay_clock;
extern pc::InterruptHandler old_cycle_vect;

// Every colour from start to end moves one entry toward start, the one at start wraps to end;
// the range is then shown (after the retrace).
void cycle_palette(std::uint8_t start, std::uint8_t end);
// Saves the user tick's handler; installs new_cycle_vect unless start equals end. Called again
// while cycling runs, it keeps the handler saved first and takes the new range and delay.
void set_cycle(std::uint8_t start, std::uint8_t end, std::uint16_t delay);
void reset_cycle();
void new_cycle_vect();

// Statuses of the palette-file loaders. The files: a raw palette is 768 bytes; a palette set is
// "Tessera OverLab" with its zero, a reserved byte, a count (offset 17), then that many
// palettes; an overlay table is the identification, the coded length (offsets 17-18), a coded
// flag (19), a palette, a second table of 768 bytes, then a picture (coded, or 64000 raw bytes).
inline constexpr std::uint8_t kPaletteFileDone = 0;
inline constexpr std::uint8_t kPaletteFileNoFile = 1;
inline constexpr std::uint8_t kPaletteFileNotOverLab = 2;
inline constexpr std::uint8_t kPaletteFileNoIndex = 3;
// load_overlab: no memory for the coded picture; nothing changed (a status of this library's
// own).
inline constexpr std::uint8_t kPaletteFileNoMemory = 4;

// The display's 256 entries (not `_palette`) as a raw 768-byte file; a file that cannot be
// created is not written.
void write_palette(const char* name);
// Palette index of a palette-set file ("Tessera OverLab") to the display; `_palette` untouched.
// Entries a short file does not reach keep what the display shows.
std::uint8_t load_palette(const char* name, std::uint16_t index);
// An overlay-table file: its palette and its second table into the caller's 768-byte arrays
// (not to the display), its picture into the page (0 is the screen; above 3 as well). Data a
// short file does not hold leave the arrays and pixels as they were.
std::uint8_t load_overlab(const char* name, std::uint16_t page, std::uint8_t* palette,
                          std::uint8_t* table);

}  // namespace tessera
