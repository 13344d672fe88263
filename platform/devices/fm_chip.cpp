/*
 * Works out timer expiries on demand: read_status and write compare now with timer_due_, and once
 * it is reached expire_timers sets status bits, moves overdue timers past now and has
 * timers_changed find the earliest again.
 */
#include "platform/devices/fm_chip.h"

#include <algorithm>

namespace pc {

namespace {

// Timer 1 counts in steps of 80 us, timer 2 in steps of 320 us.
constexpr std::uint64_t kTimerStepUs[2] = {80, 320};

}  // namespace

MachineTime FmChip::timer_period(int timer) const {
  return MachineTime::from_us((256 - regs_[2 + timer]) * kTimerStepUs[timer]);
}

void FmChip::timers_changed() {
  timer_due_ = MachineTime{~std::uint64_t{0}};
  for (int t = 0; t < 2; ++t) {
    if (timer_running_[t]) timer_due_ = std::min(timer_due_, timer_next_[t]);
  }
}

[[gnu::noinline]] void FmChip::expire_timers(MachineTime now) {
  for (int t = 0; t < 2; ++t) {
    if (!timer_running_[t] || now < timer_next_[t]) continue;
    const MachineTime period = timer_period(t);
    const bool masked = regs_[4] & (t == 0 ? 0x40 : 0x20);
    if (!masked) status_ |= 0x80 | (t == 0 ? 0x40 : 0x20);
    // Catches up in one step: a timer due at 100 with a period of 50, seen at 210, gets 110 / 50 +
    // 1 = 3 periods and is next due at 250.
    const std::uint64_t overdue = (now - timer_next_[t]).clocks / period.clocks + 1;
    timer_next_[t] += MachineTime{overdue * period.clocks};
  }
  timers_changed();
}

void FmChip::write(MachineTime now, std::uint8_t value, bool synthesise) {
  const std::uint8_t reg = address_;
  // Expiries up to now must be settled with the old register values before this write changes
  // them.
  read_status(now);
  if (reg == 4 && (value & 0x80)) {
    status_ = 0;  // the IRQ reset leaves the rest of register 4 alone
  } else {
    regs_[reg] = value;
    if (reg == 4) {
      for (int t = 0; t < 2; ++t) {
        const bool start = value & (1 << t);
        if (start && !timer_running_[t]) timer_next_[t] = now + timer_period(t);
        timer_running_[t] = start;
      }
      timers_changed();
    }
  }
  if (synthesise) synth_.write(reg, value);
}

}  // namespace pc
