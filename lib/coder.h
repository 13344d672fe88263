#pragma once
#include "platform/requires_cxx20.h"
// The run-length coder of picture files over plain buffers of one page, for the loaders that know
// their data's length (pictures, overlay tables) and for host tools that build picture files.
//
// The coding: a control byte c of 0x81 to 0xFF is followed by one colour repeated 257 - c times
// (2 to 128); c of 0x00 to 0x80 is followed by c + 1 colours as they are (1 to 129). Decoding
// never reads past length bytes of data nor writes past the page's 64000 pixels: a group that
// crosses either end is cut there.
#include <cstddef>
#include <cstdint>

#include "platform/vga.h"

namespace tessera {

// The pixels of a page: the screen's.
inline constexpr std::size_t kPagePixels = pc::kScreenPixels;
// A page's coding with 256 spare bytes for the group that crosses the limit.
inline constexpr std::size_t kCodedBufferBytes = 64256;

// Decodes at most length bytes of stream into the 64000 pixels; pixels the stream does not reach
// keep their values. Returns the number of pixels written.
std::size_t decode_stream(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels);
// Codes 64000 pixels into out (kCodedBufferBytes bytes). Returns the coded length, or 0 when the
// coding would reach 64000 bytes.
std::uint16_t incode_stream(const std::uint8_t* pixels, std::uint8_t* out);
// Decodes at most length bytes of PCX-coded stream into the 64000 pixels, as decode_stream.
std::size_t decode_pcx_stream(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels);

}  // namespace tessera
