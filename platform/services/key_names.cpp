/*
 * Translates between keys and the characters or names that stand for them. A character is looked
 * up in two parallel strings whose positions index a table of scan codes; other keys go through a
 * name table and a rule for F1 to F10. Naming a key goes the other way, and a non-empty result
 * given to key_for_name yields the same key without its shift.
 */
#include <cstring>
#include <string>

#include "platform/keyboard.h"

namespace pc {

namespace {

constexpr char kPlainRow[] = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
constexpr char kShiftedRow[] = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
// Entry i is the key of character i in both strings: 'a' and 'A' are at 24, scan code 0x1E.
constexpr std::uint8_t kRowScan[] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,  // 1 to =
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,  // q to ]
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,  // a to `
    0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};       // \ to /
static_assert(sizeof kRowScan == sizeof kPlainRow - 1 && sizeof kPlainRow == sizeof kShiftedRow);

struct Named {
  const char* name;
  Key key;
};

// Every other key of the 101-key keyboard, so that a recorded session can name each key pressed.
constexpr Named kNamed[] = {
    {"Enter", keys::enter},
    {"Esc", keys::esc},
    {"Space", keys::space},
    {"Backspace", keys::backspace},
    {"Tab", keys::tab},
    {"Left", keys::left},
    {"Right", keys::right},
    {"Up", keys::up},
    {"Down", keys::down},
    {"F11", {0x57}},
    {"F12", {0x58}},
    {"LeftShift", keys::left_shift},
    {"RightShift", keys::right_shift},
    {"Ctrl", keys::ctrl},
    {"RightCtrl", {0x1D, true}},
    {"Alt", keys::alt},
    {"RightAlt", {0x38, true}},
    {"CapsLock", keys::caps_lock},
    {"NumLock", keys::num_lock},
    {"ScrollLock", keys::scroll_lock},
    {"Home", {0x47, true}},
    {"End", {0x4F, true}},
    {"PageUp", {0x49, true}},
    {"PageDown", {0x51, true}},
    {"Insert", {0x52, true}},
    {"Delete", {0x53, true}},
    {"PrintScreen", {0x37, true}},
    {"LeftWin", {0x5B, true}},
    {"RightWin", {0x5C, true}},
    {"Menu", {0x5D, true}},
    {"KP0", {0x52}},
    {"KP1", {0x4F}},
    {"KP2", {0x50}},
    {"KP3", {0x51}},
    {"KP4", {0x4B}},
    {"KP5", {0x4C}},
    {"KP6", {0x4D}},
    {"KP7", {0x47}},
    {"KP8", {0x48}},
    {"KP9", {0x49}},
    {"KP.", {0x53}},
    {"KP+", {0x4E}},
    {"KP-", {0x4A}},
    {"KP*", {0x37}},
    {"KP/", {0x35, true}},
    {"KPEnter", {0x1C, true}},
    {"Key102", {0x56}},  // the key beside the left shift on keyboards outside the US
};

}  // namespace

bool key_for_char(char c, Key& key) {
  if (c == ' ') {
    key = keys::space;
    return true;
  }
  // strchr would find the terminator for 0 and give index 47, one past the table's end.
  if (c == 0) return false;
  if (const char* p = std::strchr(kPlainRow, c)) {
    key = Key{kRowScan[p - kPlainRow]};
    return true;
  }
  if (const char* p = std::strchr(kShiftedRow, c)) {
    key = Key{kRowScan[p - kShiftedRow], false, true};
    return true;
  }
  return false;
}

bool key_for_name(std::string_view name, Key& key) {
  for (const Named& n : kNamed) {
    if (name == n.name) {
      key = n.key;
      return true;
    }
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    unsigned n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + unsigned(c - '0');
    }
    // F11 and F12 were matched in the table above, so only 1 to 10 remain; F0, F01 and F13 are
    // refused.
    if (n < 1 || n > 10 || name[1] == '0') return false;
    key = Key{std::uint8_t(keys::f1.scan + n - 1)};
    return true;
  }
  // A one-character name is the character itself, so "F" reaches here as a shifted f; a space must
  // be written "Space".
  if (name.size() == 1 && name[0] > 0x20 && name[0] < 0x7F) return key_for_char(name[0], key);
  return false;
}

std::string key_name(Key key) {
  // Shift is dropped so that 'A' and 'a' both give "a", and a shifted key can match the table.
  key.shift = false;
  for (const Named& n : kNamed) {
    if (n.key == key) return n.name;
  }
  if (!key.extended && key.scan >= keys::f1.scan && key.scan < keys::f1.scan + 10) {
    std::string name = "F";
    return name += std::to_string(key.scan - keys::f1.scan + 1);
  }
  // An extended code is a different key from the plain one with the same number, so it must not
  // take a row character.
  for (std::size_t i = 0; !key.extended && i < sizeof kRowScan; ++i) {
    if (kRowScan[i] == key.scan) return std::string(1, kPlainRow[i]);
  }
  return "";
}

}  // namespace pc
