#pragma once
#include "platform/requires_cxx20.h"
// The VGA as a program meets it: video memory, the BIOS's modes, and the registers reached
// through ports (platform/ports.h).
//
// Video memory is 256 KB as four planes of 64 KB, stored interleaved (byte 4 x i + p is byte i of
// plane p), so that in the chain-4 memory mode of mode 0x13 the screen is the plain first 64000
// bytes of the array and pixel (x, y) is byte y x 320 + x.
#include <cstdint>

namespace pc {

// The video memory's size: four planes of 64 KiB.
inline constexpr std::uint32_t kVideoMemoryBytes = 256 * 1024;
inline constexpr int kPlanes = 4;
// Frames a second: the vertical retrace of modes 3 and 0x13.
inline constexpr unsigned kFrameHz = 70;

// The BIOS's modes (platform/bios.h): 320 x 200 in 256 colours, and the 80 x 25 text mode.
inline constexpr std::uint8_t kMode256Colours = 0x13;
inline constexpr std::uint8_t kTextMode = 3;
// Mode 0x13's screen: one byte a pixel, row by row.
inline constexpr int kScreenWidth = 320, kScreenHeight = 200;
inline constexpr std::uint32_t kScreenPixels = kScreenWidth * kScreenHeight;
// The monitor shows those 200 rows over the height of a 4:3 picture 320 wide: a pixel is 1.2 times
// as tall as it is wide.
inline constexpr int kDisplayHeight = 240;
// Text mode 3: 80 x 25 characters of 8 x 16 pixels.
inline constexpr int kTextColumns = 80, kTextRows = 25;
inline constexpr int kCharWidth = 8, kCharHeight = 16;

// The ports of the DAC (the 256-colour table): an index to start reading or writing at, then
// three bytes an entry (red, green, blue, 0 to 63) through the data port, the index moving on
// after each third byte.
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr int kDacColours = 256;
inline constexpr std::uint32_t kDacBytes = kDacColours * 3;

// The input status port: kRetraceBit is set while the display is in its vertical retrace.
inline constexpr std::uint16_t kInputStatus = 0x3DA;
inline constexpr std::uint8_t kRetraceBit = 0x08;

// Indexed registers: the index to the index port, then the value at the data port, the one
// after it (an outport of index | value << 8 writes both).
inline constexpr std::uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
inline constexpr std::uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
// The first and the last port of the VGA.
inline constexpr std::uint16_t kVgaFirstPort = 0x3C0, kVgaLastPort = 0x3DF;

// Sequencer registers. Clocking mode: kScreenOff blanks the display. Map mask: bit p enables
// plane p for writes. Memory mode: chain-4 (mode 0x13's, offset a is byte a of the array) or
// planes addressed directly (offset a is byte a of each plane).
inline constexpr std::uint8_t kClockingMode = 1, kMapMask = 2, kMemoryMode = 4;
inline constexpr std::uint8_t kScreenOff = 0x20;
inline constexpr std::uint8_t kAllPlanes = 0x0F;
inline constexpr std::uint8_t kChain4 = 0x0E, kPlanar = 0x06;
inline constexpr std::uint8_t kChain4Bit = 0x08;

// Graphics controller registers. Read map select: the plane a read returns with planes
// addressed directly. Graphics mode: bits 0 and 1 are the write mode, 0 the value or 1 the
// latches that the last read loaded.
inline constexpr std::uint8_t kReadMapSelect = 4, kGraphicsMode = 5;
inline constexpr std::uint8_t kWriteModeBits = 0x03, kWriteLatches = 1;

// CRT controller registers: the display starts at this video-memory address (high and low byte).
inline constexpr std::uint8_t kStartAddressHigh = 0x0C, kStartAddressLow = 0x0D;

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
