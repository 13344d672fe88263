/*
 * Adds a square wave to existing samples, finding the clock of each from its number since
 * power-on, so that buffers mixed one after another join without a phase jump.
 */
#include "platform/devices/speaker.h"

#include <algorithm>

#include "platform/fm_synth.h"

namespace pc {

namespace {

constexpr std::int16_t kAmplitude = 6000;

}  // namespace

void Speaker::mix(std::int16_t* buffer, std::size_t count, std::uint64_t first,
                  const PitChannel& channel2) const {
  const std::uint64_t period = channel2.divisor;
  // The clock of each sample, stepped exactly: kPitHz / kFmSampleRate is 23 and a remainder.
  const unsigned __int128 first_clocks = (unsigned __int128)first * kPitHz;
  std::uint64_t clock = std::uint64_t(first_clocks / kFmSampleRate);
  std::uint64_t remainder = std::uint64_t(first_clocks % kFmSampleRate);
  const std::uint64_t start = channel2.start.clocks;
  for (std::size_t i = 0; i < count; ++i) {
    // Samples before the count began get phase 0 rather than an unsigned underflow.
    const std::uint64_t phase = (clock - std::min(clock, start)) % period;
    const int v = buffer[i] + (phase < period / 2 ? kAmplitude : -kAmplitude);
    buffer[i] = std::int16_t(std::clamp(v, -32768, 32767));
    clock += kPitHz / kFmSampleRate;
    remainder += kPitHz % kFmSampleRate;
    // Both remainders are below kFmSampleRate, so one carry is enough.
    if (remainder >= kFmSampleRate) {
      remainder -= kFmSampleRate;
      ++clock;
    }
  }
}

}  // namespace pc
