#pragma once
// The far heap: blocks of at most 65536 bytes from the machine's memory.
// Returns null when the block is larger or no memory is left (tests can limit the heap).
// Blocks still held when the machine is destroyed are released with it.
#include <cstddef>

namespace pc {

inline constexpr std::size_t kMaxFarBlock = 65536;

void* far_alloc(std::size_t bytes);
void far_free(void* block);  // null is ignored

}  // namespace pc
