#include "platform/vga.h"

#include "platform/machine_state.h"

namespace pc {

std::uint8_t* video_memory() {
  return state().vram.get();
}

std::uint8_t vga_read(std::uint16_t offset) {
  MachineState& s = state();
  std::uint8_t* vram = s.vram.get();
  if (s.seq[4] & 0x08) return vram[offset];
  const std::uint32_t base = std::uint32_t(offset) * 4;
  for (int p = 0; p < 4; ++p) s.latches[p] = vram[base + p];
  return vram[base + (s.gc[4] & 3)];
}

void vga_write(std::uint16_t offset, std::uint8_t value) {
  MachineState& s = state();
  std::uint8_t* vram = s.vram.get();
  if (s.seq[4] & 0x08) {
    vram[offset] = value;
    return;
  }
  const std::uint32_t base = std::uint32_t(offset) * 4;
  const std::uint8_t mask = s.seq[2];
  const bool latched = (s.gc[5] & 3) == 1;
  for (int p = 0; p < 4; ++p) {
    if (mask & (1 << p)) vram[base + p] = latched ? s.latches[p] : value;
  }
}

}  // namespace pc
