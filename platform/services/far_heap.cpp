/*
 * Hands out malloc blocks within the machine's heap limit, recording each block's size so that
 * freeing it gives the same amount back.
 */
#include <cstdlib>

#include "platform/machine/machine_state.h"
#include "platform/memory.h"

namespace pc {

void* far_alloc(std::size_t bytes) {
  MachineState& s = state();
  if (s.fail_next_alloc) {
    s.fail_next_alloc = false;
    return nullptr;
  }
  // The min keeps the subtraction from wrapping when heap_used exceeds the limit.
  if (bytes > kMaxFarBlock ||
      bytes > s.options.heap_limit - std::min(s.heap_used, s.options.heap_limit)) {
    return nullptr;
  }
  // malloc(0) may return null, which would read as a failure.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) return nullptr;
  s.blocks.emplace(block, bytes);
  s.heap_used += bytes;
  return block;
}

void far_free(void* block) {
  if (block == nullptr) return;
  MachineState& s = state();
  auto it = s.blocks.find(block);
  if (it == s.blocks.end()) return;  // not ours, or freed before: nothing to release
  s.heap_used -= it->second;
  s.blocks.erase(it);
  std::free(block);
}

}  // namespace pc
