#pragma once
// The 44-byte header of a 16-bit mono WAV file at the mixer's rate, for `samples` samples.
#include <cstdint>

namespace pc {

inline constexpr int kWavHeaderBytes = 44;

void wav_header(std::uint8_t* header, std::uint64_t samples);

}  // namespace pc
