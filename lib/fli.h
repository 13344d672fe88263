#pragma once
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

inline constexpr std::size_t kFliHeaderBytes = 128;

inline constexpr std::uint8_t kFliDone = 0;
inline constexpr std::uint8_t kFliNoFile = 1;
inline constexpr std::uint8_t kFliNotFli = 2;
inline constexpr std::uint8_t kFliBadFrame = 3;

extern std::uint8_t fli_head[kFliHeaderBytes];
extern std::uint16_t _frames;  // frames played since the start or the last rewind
extern int _file_handle;       // the open animation file, -1 between calls

// Mode 'n' (0x6E) waits speed x 15 milliseconds after every frame.
std::uint8_t fli_play(const char* name, char mode);
// The next frame of `_file_handle`; 1 on a bad frame magic or an unhandled chunk type.
std::uint8_t one_frame();
// The chunk decoders read their data (length bytes; 64000 for the copy) from `_file_handle`.
void process_fli_palette(std::uint16_t length);
void process_fli_lc(std::uint16_t length);
void process_fli_brun(std::uint16_t length);
void process_fli_copy();

}  // namespace tessera
