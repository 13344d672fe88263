#pragma once
#include "platform/requires_cxx20.h"
// The far heap: blocks of at most 65536 bytes from the machine's memory, which holds
// MachineOptions::heap_limit bytes at once (1 MiB by default; tests can lower it or make the
// next allocation fail). Blocks still held when the machine is destroyed are released with it.
#include <cstddef>

namespace pc {

// The largest block.
inline constexpr std::size_t kMaxFarBlock = 65536;

// A block of bytes (0 gives a block of its own too), its contents undefined; null when it is
// larger than kMaxFarBlock or the heap has no room left.
void* far_alloc(std::size_t bytes);
// Gives a block back; null, and a block this heap did not hand out or already took back, are
// ignored.
void far_free(void* block);

}  // namespace pc
