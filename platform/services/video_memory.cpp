/*
 * Passes video memory accesses to the current machine's VGA; without a machine, the pointer is to
 * the process's block.
 */
#include "platform/machine/machine_state.h"
#include "platform/vga.h"

namespace pc {

std::uint8_t* video_memory() {
  return has_machine() ? state().vga.memory() : process_video_memory();
}

std::uint8_t vga_read(std::uint16_t offset) {
  return state().vga.read(offset);
}

void vga_write(std::uint16_t offset, std::uint8_t value) {
  state().vga.write(offset, value);
}

}  // namespace pc
