#pragma once
// The PC speaker: port 0x61 (the gate of PIT channel 2 and the speaker's data bit) and the
// square wave it plays, added to the machine's sound; and the tone the C library last set, for
// the trace.
#include <cstddef>
#include <cstdint>

#include "platform/devices/pit.h"
#include "platform/machine/board.h"

namespace pc {

class Speaker final : public Device {
 public:
  Speaker(Board& board, const Pit& pit);

  // Port 0x61: bit 4 follows the memory refresh of PIT channel 1 (a count of 18, about 15 us);
  // programs time short delays by its toggles.
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) override;
  // Channel 2's square wave while the gate and the data bit are on and a count is in.
  void play(Mix& mix) override;

  // The C library's sound() and nosound(): true when the tone changed (0 is off).
  bool set_tone(unsigned hz) {
    if (tone_hz_ == hz) return false;
    tone_hz_ = hz;
    return true;
  }

 private:
  Board& board_;
  const Pit& pit_;
  std::uint8_t port61_ = 0;
  unsigned tone_hz_ = 0;
};

}  // namespace pc
