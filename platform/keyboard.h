#pragma once
#include "platform/requires_cxx20.h"
// Keys as the keyboard sends them: set-1 scan codes, the grey keys behind a 0xE0 prefix.
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The keyboard controller's data port: the byte of the last key event, a make code, or a break
// code (the make code with kBreakBit), or a prefix.
inline constexpr std::uint16_t kKeyboardDataPort = 0x60;
inline constexpr std::uint8_t kBreakBit = 0x80;
inline constexpr std::uint8_t kExtendedPrefix = 0xE0;  // before each byte of a grey key
inline constexpr std::uint8_t kPausePrefix = 0xE1;     // before the Pause key's bytes

// A key of the PC keyboard, as a host hands it to Machine::key_down and key_up.
struct Key {
  std::uint8_t scan = 0;  // set-1 make code, 1 to 0x7F
  bool extended = false;  // a grey key: sent after 0xE0
  bool shift = false;     // typed with a shift key held (a character that needs it)
  friend constexpr bool operator==(Key, Key) = default;
};

// The keys the game and the runner's scripts name.
namespace keys {
inline constexpr Key esc{0x01}, backspace{0x0E}, tab{0x0F}, enter{0x1C}, space{0x39};
inline constexpr Key left_shift{0x2A}, right_shift{0x36}, ctrl{0x1D}, alt{0x38};
inline constexpr Key caps_lock{0x3A}, num_lock{0x45}, scroll_lock{0x46};
inline constexpr Key left{0x4B, true}, right{0x4D, true}, up{0x48, true}, down{0x50, true};
inline constexpr Key f1{0x3B};  // F1 to F10 are 0x3B to 0x44
}  // namespace keys

// The key that types c on the US layout (shift set when it needs it); false for a character no
// single key types.
bool key_for_char(char c, Key& key);
// "Enter", "Esc", "Space", "Backspace", "Tab", "Left", "Right", "Up", "Down", "F1" to "F12", or
// one printable ASCII character (shift set when it needs it); or another key of the keyboard:
// "LeftShift", "RightShift", "Ctrl", "RightCtrl", "Alt", "RightAlt", "CapsLock", "NumLock",
// "ScrollLock", "Home", "End", "PageUp", "PageDown", "Insert", "Delete", "PrintScreen",
// "LeftWin", "RightWin", "Menu", "KP0" to "KP9", "KP.", "KP+", "KP-", "KP*", "KP/", "KPEnter",
// "Key102". False for any other name.
bool key_for_name(std::string_view name, Key& key);

// The name key_for_name reads as this key (a character key by its unshifted character); empty
// for a key with no name.
std::string key_name(Key key);

}  // namespace pc
