#pragma once
// BIOS services and the BIOS data area (segment 0x40).
#include <cstdint>

namespace pc {

// Video service, interrupt 0x10.
void bios_set_video_mode(std::uint8_t mode);  // AH = 0: 0x13 (320 x 200 x 256) or 3 (text)
void bios_display_off(bool off);              // AH = 0x12, BL = 0x36

// Keyboard service, interrupt 0x16.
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
inline constexpr std::uint16_t kKeyboardFlags = 0x17;   // shift, ctrl, alt, caps lock
inline constexpr std::uint16_t kKeyboardHead = 0x1A;    // next key to read
inline constexpr std::uint16_t kKeyboardTail = 0x1C;    // where the next key goes
inline constexpr std::uint16_t kKeyboardBuffer = 0x1E;  // 16 keys of 2 bytes, to 0x3D
inline constexpr std::uint16_t kKeyboardBufferEnd = 0x3E;
inline constexpr std::uint16_t kTicks = 0x6C;     // 32 bits, 18.2 a second since midnight
inline constexpr std::uint16_t kMidnight = 0x70;  // set when the tick count wrapped
}  // namespace bda

std::uint8_t bda_read8(std::uint16_t offset);
std::uint16_t bda_read16(std::uint16_t offset);
std::uint32_t bda_read32(std::uint16_t offset);
void bda_write8(std::uint16_t offset, std::uint8_t value);
void bda_write16(std::uint16_t offset, std::uint16_t value);

}  // namespace pc
