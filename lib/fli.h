#pragma once
#include "platform/requires_cxx20.h"
// Playback of FLI animation files (320 x 200, 256 colours) into the page numbered `_page_number`.
// Colour chunks go to the display only, not to `_palette`. The hooks `_first`, `_second` and
// `_stop` are those of lib/page.h; a `_stop` hook makes the animation loop until it says stop.
//
// Whatever the file holds, a chunk is decoded only from the bytes read for it and only into the
// page: decoding ends where its data end, and runs and copies are cut at the page's end. A chunk
// whose buffer cannot be had is skipped. Chunk data beyond 65535 bytes cannot be held: the first
// 65535 are decoded and the rest skipped. A run-length line whose packet count is 0 (writers that
// treat the count as obsolete leave it so) takes packets until its row is full.
#include <cstddef>
#include <cstdint>

#include "lib/page.h"

namespace tessera {

// The file's 128-byte header: magic 0xAF11 at offset 4, the frame count at 6, the speed at 16
// (all little-endian).
inline constexpr std::size_t kFliHeaderBytes = 128;

// Statuses of fli_play. The file is closed again in every case.
inline constexpr std::uint8_t kFliDone = 0;
inline constexpr std::uint8_t kFliNoFile = 1;  // it cannot be opened
inline constexpr std::uint8_t kFliNotFli = 2;  // no 0xAF11 in its header
// A frame without the magic 0xF1FA (a file cut short among them) or with a chunk type other
// than 11 colours, 12 line delta, 13 black, 15 run length, 16 copy. The frames before it stay
// drawn.
inline constexpr std::uint8_t kFliBadFrame = 3;

// The header of the file playing (zeros a short file does not hold), the frames played since
// the start or the last rewind, and the open file (-1 between calls).
extern std::uint8_t fli_head[kFliHeaderBytes];
extern std::uint16_t _frames;
extern int _file_handle;

// Plays the file's frames into page `_page_number`, calling `_first` before and `_second` after
// each frame when they are set. Mode 'n' (0x6E) waits speed x 15 milliseconds after every frame;
// any other mode does not wait. Without `_stop` the animation plays once; with it `_stop` is
// asked after every frame (not 0: stop) and the file rewinds to its first frame after its last,
// so it loops until `_stop` says stop.
std::uint8_t fli_play(const char* name, char mode);
// The next frame of `_file_handle`; 1 on a bad frame magic or an unhandled chunk type.
std::uint8_t one_frame();
// The chunk decoders read their data (length bytes; 64000 for the copy) from `_file_handle`:
// colours (only the first packet: a start entry and a count, 0 meaning 256) go to the display
// with interrupts held off, the pixels into page `_page_number`.
void process_fli_palette(std::uint16_t length);
void process_fli_lc(std::uint16_t length);
void process_fli_brun(std::uint16_t length);
void process_fli_copy();

}  // namespace tessera
