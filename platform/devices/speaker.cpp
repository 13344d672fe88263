/*
 * Mixes the speaker's square wave into the machine's sound and answers reads and writes of its
 * port. The constructor registers the device for both jobs. Port writes set the two bits that let
 * the wave through, while its period and starting clock are read from PIT channel 2 at each mix,
 * so no wave position is kept here.
 */
#include "platform/devices/speaker.h"

#include <algorithm>

#include "platform/fm_synth.h"
#include "platform/speaker.h"

namespace pc {

namespace {

constexpr std::int16_t kAmplitude = 6000;
// PIT channel 1 refreshes memory every 18 clocks.
constexpr std::uint64_t kRefreshClocks = 18;
// Bits 0 to 3 of port 0x61 read back as written.
constexpr std::uint8_t kWrittenBits = 0x0F;

}  // namespace

Speaker::Speaker(Board& board, const Pit& pit) : board_(board), pit_(pit) {
  board.take_ports(*this, kSpeakerPort, kSpeakerPort);
  board.take_sound(*this);
}

std::uint8_t Speaker::read_port(std::uint16_t, MachineTime now) {
  const bool refresh = (now.clocks / kRefreshClocks) & 1;
  return std::uint8_t((port61_ & kWrittenBits) | (refresh ? kRefreshToggle : 0));
}

void Speaker::write_port(std::uint16_t, std::uint8_t value, MachineTime) {
  // Sound is rendered before the new bits are stored, so that render still sees the old ones.
  if ((value ^ port61_) & kSpeakerOn) board_.render_audio();
  port61_ = value;
}

void Speaker::play(Mix& mix) {
  const PitChannel& channel2 = pit_.channel(2);
  if ((port61_ & kSpeakerOn) != kSpeakerOn || !channel2.loaded) return;
  std::int16_t* samples = mix.samples();
  const std::size_t count = mix.count();
  const std::uint64_t first = mix.first();
  const std::uint64_t period = channel2.divisor;
  // The clock of each sample, stepped exactly: kPitHz / kFmSampleRate is 23 and a remainder.
  const unsigned __int128 first_clocks = (unsigned __int128)first * kPitHz;
  std::uint64_t sample_clock = std::uint64_t(first_clocks / kFmSampleRate);
  std::uint64_t remainder = std::uint64_t(first_clocks % kFmSampleRate);
  const std::uint64_t start = channel2.start.clocks;
  for (std::size_t i = 0; i < count; ++i) {
    // A sample earlier than the count's start gets phase 0 instead of wrapping below zero. With a
    // divisor of 5, phases 0 and 1 are high and 2 to 4 low.
    const std::uint64_t phase = (sample_clock - std::min(sample_clock, start)) % period;
    const int v = samples[i] + (phase < period / 2 ? kAmplitude : -kAmplitude);
    samples[i] = std::int16_t(std::clamp(v, -32768, 32767));
    sample_clock += kPitHz / kFmSampleRate;
    remainder += kPitHz % kFmSampleRate;
    // Both addends are below the sample rate, so one carry is enough.
    if (remainder >= kFmSampleRate) {
      remainder -= kFmSampleRate;
      ++sample_clock;
    }
  }
}

}  // namespace pc
