#pragma once
// The picture decoder's loops, private to the library: decode_stream takes the one of masked
// stores where detail::masked_stores_available() (lib/short_runs.h), this one elsewhere, and the
// tests take each.
#include <cstddef>
#include <cstdint>

namespace tessera::detail {

// decode_stream with groups written as whole 16-byte words (up to 47 pixels past a group, which
// the groups after it write again) while the data and the page hold enough after it.
std::size_t decode_stream_words(const std::uint8_t* data, std::size_t length, std::uint8_t* pixels);

}  // namespace tessera::detail
