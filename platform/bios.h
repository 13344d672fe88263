#pragma once
#include "platform/requires_cxx20.h"
// BIOS services and the BIOS data area (segment 0x40).
#include <cstdint>

namespace pc {

// Video service, interrupt 0x10: the mode (AH = 0; kMode256Colours 320 x 200 x 256 or kTextMode,
// platform/vga.h), which clears video memory and loads the BIOS's first 32 colours; and the
// display off or on (AH = 0x12, BL = 0x36), video memory and colours staying writable.
void bios_set_video_mode(std::uint8_t mode);
void bios_display_off(bool off);

// Keyboard service, interrupt 0x16, and the keys the BIOS keyboard handler stores (US layout,
// Shift, Ctrl, Alt, Caps Lock). Num Lock is on at power-on (keyboard_flags::kNumLock in the
// flags at bda::kKeyboardFlags) and turned over by its key: while it is on the keypad's keys 0
// to 9 and . give their characters (keypad 4 is 0x4B34), while it is off their cursor codes
// (keypad 4 is 0x4B00, as the grey Left); Shift held gives the other meaning. The grey keys
// never change.
// Waits until a key is in the buffer and removes it: scan code in the high byte, character code
// in the low byte (0 for keys without a character). Machine time moves while it waits.
std::uint16_t bios_read_key();
// True when a key is waiting; it stays in the buffer. Costs a little machine time.
bool bios_key_waiting();

// Wait service, interrupt 0x15 AH = 0x86: returns after that many microseconds of machine time
// (millisecond granularity, as on the real BIOS). Interrupts are delivered meanwhile.
void bios_wait(std::uint32_t microseconds);

// BIOS data area, segment 0x40 (offsets 0 to 0xFF).
namespace bda {
inline constexpr std::uint16_t kKeyboardFlags = 0x17;   // shift, ctrl, alt, num and caps lock
inline constexpr std::uint16_t kKeyboardHead = 0x1A;    // next key to read
inline constexpr std::uint16_t kKeyboardTail = 0x1C;    // where the next key goes
inline constexpr std::uint16_t kKeyboardBuffer = 0x1E;  // 16 keys of 2 bytes, to 0x3D
inline constexpr std::uint16_t kKeyboardBufferEnd = 0x3E;
inline constexpr std::uint16_t kTicks = 0x6C;     // 32 bits, 18.2 a second since midnight
inline constexpr std::uint16_t kMidnight = 0x70;  // set when the tick count wrapped
}  // namespace bda

// The bits of the keyboard flags (bda::kKeyboardFlags): a shift key held, Ctrl, Alt, and the
// two locks on.
namespace keyboard_flags {
inline constexpr std::uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
inline constexpr std::uint8_t kNumLock = 0x20, kCapsLock = 0x40;
}  // namespace keyboard_flags

// Reads and writes of the data area (the offset taken modulo 256; 16 and 32 bits
// little-endian). Interrupts that are due are delivered first, as the handlers write this memory.
std::uint8_t bda_read8(std::uint16_t offset);
std::uint16_t bda_read16(std::uint16_t offset);
std::uint32_t bda_read32(std::uint16_t offset);
void bda_write8(std::uint16_t offset, std::uint8_t value);
void bda_write16(std::uint16_t offset, std::uint16_t value);

}  // namespace pc
