#include "platform/vga.h"

#include <cstring>

#include "platform/machine_state.h"

namespace pc {

namespace {

// One block for the life of the process, as the screen is at segment 0xA000 on the PC, so that
// pointers taken before a machine is made already refer to its screen.
std::uint8_t process_video_memory[kVideoMemoryBytes];
bool process_video_memory_taken = false;

}  // namespace

std::uint8_t* take_video_memory() {
  if (process_video_memory_taken) return new std::uint8_t[kVideoMemoryBytes]();
  process_video_memory_taken = true;
  std::memset(process_video_memory, 0, kVideoMemoryBytes);
  return process_video_memory;
}

void GiveBackVideoMemory::operator()(std::uint8_t* memory) const {
  if (memory == process_video_memory) {
    process_video_memory_taken = false;
  } else {
    delete[] memory;
  }
}

std::uint8_t* video_memory() {
  return has_machine() ? state().vram.get() : process_video_memory;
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
