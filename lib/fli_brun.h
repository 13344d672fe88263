#pragma once
// The byte-run chunk's decoder, private to the FLI player. Lines of packets: a count, then per
// packet a size s, followed by one colour for s pixels when s > 0 or by -s pixels as they are when
// s < 0; s = 0 ends the chunk, and a count of 0 takes packets up to the end of the line. Decoding
// reads only the size bytes of data and writes only the page's 64000 pixels: exactly the packets'
// pixels up to where the data, a size of 0 or the page ends, the rest of the page as it was.
#include <cstddef>
#include <cstdint>

namespace tessera::detail {

// The player's decoder: where masked_stores_available() (lib/short_runs.h), packets go straight
// into the page with byte-masked loads and stores; elsewhere as decode_brun_windowed.
void decode_brun(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels);

// Packets go through a small window on the stack and reach the page in one copy of each 2 KB.
void decode_brun_windowed(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels);

}  // namespace tessera::detail
