// The message box and the one-line input field.
#include <cstring>

#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"

namespace tessera {
namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kWindowFace = 7;
constexpr std::uint8_t kMessageColour = 15;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kLineHeight = 18;
constexpr std::uint8_t kFirstGlyph = 0x21;
constexpr std::uint8_t kLastGlyph = 0x7E;

// No mode takes Backspace or Enter, which lie below 0x10. Escape, 0x1B, is inside the range of
// 'x', so input_string has to deal with it before asking here.
bool accepted(std::uint8_t mode, std::uint8_t k) {
  switch (mode) {
    case 'a':
      return (k >= 0x40 && k <= 0x5A) || k == 0x5F || (k >= 0x61 && k <= 0x7A);
    case 'n':
      return (k >= '0' && k <= '9') || k == '+' || k == '-';
    case 'x':
      return k >= 0x10 && k <= 0x7F;
    default:
      return false;
  }
}

std::int16_t s16(int v) {
  return static_cast<std::int16_t>(v);
}

}  // namespace

std::uint8_t make_message(const char* const* lines, std::uint16_t count) {
  if (count > kMessageMaxLines) return kMessageTooManyLines;
  std::size_t longest = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t n = std::strlen(lines[i]);
    if (n > longest) longest = n;
  }
  if (longest > kMessageMaxBytes) return kMessageLineTooLong;
  std::int16_t x = 0, y = 0;
  std::uint8_t* saved = nullptr;
  // With at most 37 bytes and 9 lines, w runs from 16 to 312 and h from 14 to 176. center_window
  // accepts all of these sizes, so what remains to fail is the memory for the saved pixels.
  const int w = kCellWidth * static_cast<int>(longest) + 16;
  const int h = kLineHeight * count + 14;
  if (center_window(&x, &y, &saved, s16(w), s16(h)) != kWindowDone) return kMessageNoWindow;
  for (std::uint16_t i = 0; i < count; ++i) {
    make_str_double(s16(x + 8), s16(y + 8 + kLineHeight * i), lines[i], kMessageColour, 0, 1);
  }
  // The key only ends the wait; its value is dropped.
  get_key();
  close_window(x, y, saved);
  return kMessageDone;
}

std::uint8_t input_string(std::int16_t x, std::int16_t y, char* destination, std::uint16_t colour,
                          std::uint8_t mode, std::uint8_t max_length) {
  if (max_length > kInputMaxLength) max_length = kInputMaxLength;
  // Everything from line[n] on stays zero: the array starts cleared and Backspace clears what it
  // takes back. That is why copying n + 1 bytes on Enter includes the terminator, even for an
  // empty line.
  char line[kInputMaxLength + 1] = {};
  unsigned n = 0;
  int pen = x;
  for (;;) {
    const auto k = static_cast<std::uint8_t>(get_key() & 0xFF);
    if (k == kEnter) {
      std::memcpy(destination, line, n + 1);
      return kEnter;
    }
    if (k == kEscape) return kEscape;
    if (k == kBackspace && n > 0) {
      line[--n] = 0;
      pen -= kCellWidth;
      // The bar's corners are inclusive, hence the - 1: a pen back at 100 clears columns 100 to
      // 107, exactly one cell.
      bar(s16(pen), y, s16(pen + kCellWidth - 1), s16(y + kCellHeight - 1), kWindowFace);
    }
    // Backspace also arrives here after erasing, but no mode accepts it. A max_length of 0 lets
    // nothing in.
    if (n < max_length && accepted(mode, k)) {
      line[n++] = static_cast<char>(k);
      // Codes below the first glyph, and 0x7F after the last, have none: only the pen moves.
      if (k >= kFirstGlyph && k <= kLastGlyph) {
        put_fnt(s16(pen), y, _english + (k - kFirstGlyph) * kEngGlyphBytes, colour);
      }
      pen += kCellWidth;
    }
  }
}

}  // namespace tessera
