#pragma once
#include "platform/requires_cxx20.h"
// The sound of the FM chip: its register file turned into samples at the chip's rate,
// sample for sample as the chip makes them (tests/data/fm-chip holds the cases it is held to).
// One instance per machine and no global state, so that tests can run many. The chip's timers and
// status register belong to the machine's FM port emulation, not to the synthesizer; CSM mode
// (register 0x08 bit 7) keys nothing here.
//
// Total level 63 is not a mute: like every level it attenuates by 0.75 dB a step, 47.25 dB in
// all, so a carrier at full envelope still plays a sine of about +-18. The driver writes 63 for
// volume 0 and gets exactly that.
//
// An operator with nothing left to play (its envelope at its end, or attenuated past any
// amplitude) still gives -1 in the lower half of its wave, a drum -2; a channel never keyed but
// whose phase runs adds these too.
//
// With the waveform-select enable bit (register 0x01 bit 5) clear every operator plays the sine,
// whatever its register 0xE0 holds; set, 0xE0 picks among the four waves.
//
// The drums' noise is two free-running 23-bit sequences, one for the hi-hat and one for the
// snare, advanced every sample from reset, rhythm mode or not.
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
  // off (registers 0xB0 to 0xB8, and the drums in 0xBD) and the tremolo depth (0xBD bit 7): as
  // on the chip, that sample still plays the old ones and the change shows on the one after it.
  // A note then starts one phase increment in.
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
