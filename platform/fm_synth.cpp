#include "platform/fm_synth.h"

#include <cstring>

namespace pc {

struct FmSynth::State {
  std::uint8_t regs[256] = {};
};

FmSynth::FmSynth() : state_(std::make_unique<State>()) {}
FmSynth::~FmSynth() = default;

void FmSynth::reset() {
  *state_ = State{};
}

void FmSynth::write(std::uint8_t reg, std::uint8_t value) {
  state_->regs[reg] = value;
}

void FmSynth::generate(std::int16_t* out, std::size_t count) {
  if (count > 0) std::memset(out, 0, count * sizeof(std::int16_t));
}

}  // namespace pc
