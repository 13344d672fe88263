/*
 * Gives the FM chip its two ports and its place in the sound mix, adding the synthesizer's samples
 * there.
 */
#include "platform/devices/fm_card.h"

#include <algorithm>
#include <iterator>

namespace pc {

FmCard::FmCard(Board& board, bool installed) : board_(board), installed_(installed) {
  board.take_ports(*this, kFmAddressPort, kFmDataPort);
  board.take_sound(*this);
}

void FmCard::play(Mix& mix) {
  if (!installed_) return;
  // A silent mix is written directly; otherwise samples are added in pieces of up to 1024, and
  // 30000 + 10000 is held at 32767 instead of wrapping.
  if (mix.silent()) {
    chip_.synth().generate(mix.write_over(), mix.count());
    return;
  }
  std::int16_t* samples = mix.samples();
  std::int16_t chip_samples[1024];
  for (std::size_t done = 0; done < mix.count();) {
    const std::size_t n = std::min(mix.count() - done, std::size(chip_samples));
    chip_.synth().generate(chip_samples, n);
    for (std::size_t i = 0; i < n; ++i) {
      samples[done + i] =
          std::int16_t(std::clamp(samples[done + i] + chip_samples[i], -32768, 32767));
    }
    done += n;
  }
}

}  // namespace pc
