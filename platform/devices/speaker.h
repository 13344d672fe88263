#pragma once
// The PC speaker: port 0x61 (gate of PIT channel 2 and speaker data) and the square wave it
// plays, mixed into the samples of the FM card; and the tone the C library last set, for the trace.
#include <cstddef>
#include <cstdint>

#include "platform/devices/pit.h"

namespace pc {

class Speaker {
 public:
  std::uint8_t read_port(MachineTime now) const {
    // Bit 4 follows the DRAM refresh of PIT channel 1 (a count of 18, about 15 us); programs
    // time short delays by its toggles.
    return std::uint8_t((port61_ & 0x0F) | ((now.clocks / 18) & 1 ? 0x10 : 0));
  }
  bool gate_changes(std::uint8_t value) const { return (value ^ port61_) & 3; }
  void write_port(std::uint8_t value) { port61_ = value; }

  bool audible(const PitChannel& channel2) const { return (port61_ & 3) == 3 && channel2.loaded; }
  // Adds channel 2's square wave to count samples at kFmSampleRate, the first being sample
  // number `first` since power-on.
  void mix(std::int16_t* buffer, std::size_t count, std::uint64_t first,
           const PitChannel& channel2) const;

  // The C library's sound() and nosound(): true when the tone changed (0 is off).
  bool set_tone(unsigned hz) {
    if (tone_hz_ == hz) return false;
    tone_hz_ = hz;
    return true;
  }

 private:
  std::uint8_t port61_ = 0;
  unsigned tone_hz_ = 0;
};

}  // namespace pc
