#pragma once
#include "platform/requires_cxx20.h"
// Video memory of the VGA: 256 KB as four planes of 64 KB, stored interleaved (byte 4 x i + p is
// byte i of plane p), so that in the chain-4 memory mode of mode 0x13 the screen is the plain
// first 64000 bytes of the array and pixel (x, y) is byte y x 320 + x.
// The registers (DAC, sequencer, graphics controller, CRT controller, input status) are reached
// through ports (platform/ports.h).
#include <cstdint>

namespace pc {

// The video memory's size: four planes of 64 KiB.
inline constexpr std::uint32_t kVideoMemoryBytes = 256 * 1024;
// Frames a second: the vertical retrace of modes 3 and 0x13.
inline constexpr unsigned kFrameHz = 70;
// Text mode 3: 80 x 25 characters of 8 x 16 pixels.
inline constexpr int kTextColumns = 80, kTextRows = 25;

// A DAC component (0 to 63) at 8 bits: the top bits repeat in the low ones, so 63 is 255.
constexpr std::uint8_t dac_to_8bit(std::uint8_t six) {
  return std::uint8_t(six << 2 | six >> 4);
}

// The whole array; writes show at once. It stays at one address for the whole process, as on
// the PC: without a machine, the memory the next machine made will show (a machine made while
// another still lives has memory of its own, valid for its lifetime).
std::uint8_t* video_memory();

// CPU accesses at segment 0xA000 through the current memory mode: with chain-4 (0x0E) offset a
// is byte a of the array; with planes addressed directly (0x06) a read returns byte a of the plane
// chosen by the graphics controller's read map and loads the four latches with byte a of every
// plane, and a write stores into byte a of each plane enabled by the map mask (write mode 0: the
// value; write mode 1: the latches).
std::uint8_t vga_read(std::uint16_t offset);
void vga_write(std::uint16_t offset, std::uint8_t value);

}  // namespace pc
