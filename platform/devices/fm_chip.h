#pragma once
// The FM card at ports 0x388 and 0x389: the address latch, the register file, the two timers and
// the status register, and the synthesizer that turns the registers into sound.
#include <cstdint>

#include "platform/fm_synth.h"
#include "platform/machine_time.h"

namespace pc {

class FmChip {
 public:
  void select(std::uint8_t address) { address_ = address; }
  std::uint8_t address() const { return address_; }

  // The status at now. Timers are counted only here and at writes, and only past the earliest
  // expiry, so that the 41 status reads of a register write stay cheap.
  std::uint8_t read_status(MachineTime now) {
    if (now >= timer_due_) [[unlikely]]
      expire_timers(now);
    return status_;
  }
  // The status as it stands while no timer expires before `end`, for reads in a row.
  bool status_stays_until(MachineTime end) const { return end < timer_due_; }
  std::uint8_t status() const { return status_; }

  // Writes the selected register at now. The synthesizer follows only when it makes sound.
  void write(MachineTime now, std::uint8_t value, bool synthesise);
  FmSynth& synth() { return synth_; }

 private:
  void expire_timers(MachineTime now);
  void timers_changed();
  MachineTime timer_period(int timer) const;

  std::uint8_t address_ = 0;
  std::uint8_t regs_[256] = {};
  std::uint8_t status_ = 0;
  bool timer_running_[2] = {};
  MachineTime timer_next_[2];
  MachineTime timer_due_{~std::uint64_t{0}};  // the earliest timer_next_ of a running timer
  FmSynth synth_;
};

}  // namespace pc
