#include "platform/devices/fm_card.h"

#include <algorithm>
#include <iterator>

#include "platform/fm.h"

namespace pc {

FmCard::FmCard(Board& board, bool installed) : board_(board), installed_(installed) {
  board.take_ports(*this, kFmAddressPort, kFmDataPort);
  board.take_sound(*this);
}

std::uint8_t FmCard::read_port(std::uint16_t port, MachineTime now) {
  return port == kFmAddressPort && installed_ ? chip_.read_status(now) : kOpenBus;
}

void FmCard::write_port(std::uint16_t port, std::uint8_t value, MachineTime now) {
  if (port == kFmAddressPort) {
    chip_.select(value);
    return;
  }
  if (installed_) {
    board_.render_audio();
    // Without sound nothing is synthesised, so the synthesizer need not follow the registers.
    chip_.write(now, value, board_.audio());
  }
  // Without a card the write still goes out on the bus.
  board_.trace(TraceEvent::Kind::fm, chip_.address(), value);
}

bool FmCard::reads_steady_until(std::uint16_t port, MachineTime end, std::uint8_t& value) {
  if (port != kFmAddressPort) return false;
  if (!installed_) {
    value = kOpenBus;
    return true;
  }
  if (!chip_.status_stays_until(end)) return false;
  value = chip_.status();
  return true;
}

void FmCard::play(Mix& mix) {
  if (!installed_) return;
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
