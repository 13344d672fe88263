/*
 * Fills in a 44-byte WAV header from the sample count, storing its 32-bit numbers low byte first
 * whatever the host's byte order.
 */
#include "hosts/shared/wav.h"

#include <algorithm>
#include <cstring>

#include "platform/fm_synth.h"

namespace pc {
namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

void wav_header(std::uint8_t* h, std::uint64_t samples) {
  // Capped so that 36 + bytes still fits 32 bits; 36 is the header without its first eight bytes.
  const std::uint32_t bytes = std::uint32_t(std::min<std::uint64_t>(samples * 2, 0xFFFFFFFFu - 36));
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  h[20] = 1, h[21] = 0;  // PCM
  h[22] = 1, h[23] = 0;  // mono
  put32(h + 24, kFmSampleRate);
  put32(h + 28, kFmSampleRate * 2);
  h[32] = 2, h[33] = 0;
  h[34] = 16, h[35] = 0;
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, bytes);
}

}  // namespace pc
