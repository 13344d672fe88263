#pragma once
#include "platform/requires_cxx20.h"
// The sound of the FM chip (a YM3812): its register file turned into samples at the chip's rate.
// One instance per machine and no global state, so that tests can run many. The chip's timers and
// status register belong to the machine's FM port emulation, not to the synthesizer.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc {

inline constexpr unsigned kFmSampleRate = 49716;  // 3579545 Hz / 72

// The synthesizer: nine two-operator channels, or six and five rhythm drums.
class FmSynth {
 public:
  FmSynth();
  ~FmSynth();
  FmSynth(const FmSynth&) = delete;
  FmSynth& operator=(const FmSynth&) = delete;

  void reset();  // the state after power-on: every register 0, every envelope silent
  // Takes value into register reg; it applies from the next generated sample, except a key on or
  // off (registers 0xB0 to 0xB8, and the bass drum and cymbal in 0xBD): as on the chip, that
  // sample still plays the old keys and the new note starts on the one after it.
  void write(std::uint8_t reg, std::uint8_t value);
  // Appends count mono 16-bit samples at kFmSampleRate. One operator at full level swings from
  // +4084 to -4085 (the lower half of the wave one step further from zero, as the chip's), a
  // rhythm drum twice that; the sum of the channels clips to 16 bits.
  void generate(std::int16_t* out, std::size_t count);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pc
