#pragma once
#include "platform/requires_cxx20.h"
// Machine time: a count of PIT input clocks since the machine was switched on.
// It is the only clock above the hosts (hosts/); it moves only inside platform calls.
#include <compare>
#include <cstdint>

namespace pc {

// The PIT's input clock: 1193182 clocks a second.
inline constexpr std::uint64_t kPitHz = 1193182;

// A point or a span of machine time, in PIT clocks; compared, added and subtracted as such.
struct MachineTime {
  std::uint64_t clocks = 0;

  // 128 bits for the products of the conversions to and from nanoseconds, which do not fit in
  // 64. __extension__ keeps -Wpedantic quiet about the compilers' own type.
  __extension__ using Wide = unsigned __int128;

  friend constexpr auto operator<=>(MachineTime, MachineTime) = default;
  constexpr MachineTime operator+(MachineTime d) const { return {clocks + d.clocks}; }
  constexpr MachineTime operator-(MachineTime d) const { return {clocks - d.clocks}; }
  constexpr MachineTime& operator+=(MachineTime d) {
    clocks += d.clocks;
    return *this;
  }

  static constexpr MachineTime from_clocks(std::uint64_t c) { return {c}; }
  // Rounded to the nearest clock.
  static constexpr MachineTime from_us(std::uint64_t us) {
    return {(us * kPitHz + 500000) / 1000000};
  }
  static constexpr MachineTime from_ms(std::uint64_t ms) { return {(ms * kPitHz + 500) / 1000}; }
  // Rounded up to whole milliseconds first, as a timer that counts milliseconds waits.
  static constexpr MachineTime from_us_in_whole_ms(std::uint64_t us) {
    return from_ms((us + 999) / 1000);
  }
  // Truncated: the hosts' clocks, in nanoseconds.
  static constexpr MachineTime from_ns(std::uint64_t ns) {
    return {std::uint64_t(Wide(ns) * kPitHz / 1000000000)};
  }
  // Truncated.
  constexpr std::uint64_t us() const { return clocks * 1000000 / kPitHz; }
  constexpr std::uint64_t ms() const { return clocks * 1000 / kPitHz; }
  constexpr std::uint64_t ns() const { return std::uint64_t(Wide(clocks) * 1000000000 / kPitHz); }
};

}  // namespace pc
