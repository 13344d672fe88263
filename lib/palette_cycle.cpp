// Palette cycling: a range of `_palette` rotated by one entry, by hand or from the user tick.
#include "lib/palette.h"
#include "platform/interrupts.h"

namespace tessera {

std::uint8_t start_cycle_color = 0;
std::uint8_t end_cycle_color = 0;
std::uint16_t delay_clock = 0;
pc::InterruptHandler old_cycle_vect = nullptr;

namespace {

using pc::kUserTickVector;

// Ticks since the last rotation; kept across periods of cycling.
std::uint16_t tick_counter = 0;

// Returns the lower end of the range.
std::uint8_t rotate(std::uint8_t start, std::uint8_t end) {
  std::uint8_t kept[3] = {_palette[start * 3], _palette[start * 3 + 1], _palette[start * 3 + 2]};
  const int step = start < end ? 1 : -1;
  for (int i = start; i != end; i += step) {
    for (int k = 0; k < 3; ++k) _palette[i * 3 + k] = _palette[(i + step) * 3 + k];
  }
  for (int k = 0; k < 3; ++k) _palette[end * 3 + k] = kept[k];
  return start < end ? start : end;
}

std::uint16_t range_count(std::uint8_t start, std::uint8_t end) {
  return static_cast<std::uint16_t>((start < end ? end - start : start - end) + 1);
}

}  // namespace

void cycle_palette(std::uint8_t start, std::uint8_t end) {
  // Interrupts come only at platform calls, so the rotation is whole; a tick that rotates
  // again before the burst is shown by it too, as the burst reads `_palette` itself.
  const std::uint8_t low = rotate(start, end);
  change_palette_part(_palette + low * 3, low, range_count(start, end));
}

void set_cycle(std::uint8_t start, std::uint8_t end, std::uint16_t delay) {
  // While cycling runs, the handler would become its own predecessor and call itself forever:
  // the saved one is kept.
  const pc::InterruptHandler current = pc::getvect(kUserTickVector);
  if (current != new_cycle_vect) old_cycle_vect = current;
  if (start == end) return;
  const pc::InterruptState saved = pc::save_and_disable();
  start_cycle_color = start;
  end_cycle_color = end;
  delay_clock = delay;
  pc::setvect(kUserTickVector, new_cycle_vect);
  pc::restore(saved);
}

void reset_cycle() {
  pc::setvect(kUserTickVector, old_cycle_vect);
}

void new_cycle_vect() {
  const pc::InterruptState saved = pc::save_and_disable();
  if (tick_counter >= delay_clock) {
    tick_counter = 0;
    const std::uint8_t start = start_cycle_color, end = end_cycle_color;
    const std::uint8_t low = rotate(start, end);
    // No wait for the retrace here: the timer's interrupt is in service until this returns.
    const std::uint16_t count = range_count(start, end);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint8_t* c = _palette + (low + i) * 3;
      set_palette(static_cast<std::uint8_t>(low + i), c[0], c[1], c[2]);
    }
  } else {
    ++tick_counter;
  }
  if (old_cycle_vect != nullptr) old_cycle_vect();
  pc::restore(saved);
}

}  // namespace tessera
