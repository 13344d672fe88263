/*
 * Loads 16-row bitmap fonts from files and draws strings that mix one-byte characters with
 * two-byte Johab syllables into the current page. For each character analysis_str decodes the code
 * at _str_ptr into _eng or the three _han_ fields and moves the pointer on; analysis_han_table
 * then picks a glyph for each part of a syllable, and the parts are drawn over one another in one
 * cell. This state and the font tables are shared globals, so a font must be read before text
 * shows, and drawing one string overwrites the decoding state of another.
 */
#include "lib/hangul.h"

#include <cstring>
#include <string>

#include "lib/common.h"
#include "lib/page.h"
#include "platform/files.h"

namespace tessera {

// The tables start zeroed, and a zero glyph byte has no ink, so text drawn before a font is read
// leaves the page as it was.
std::uint8_t _hangul1[kHangul1Bytes] = {};
std::uint8_t _hangul2[kHangul2Bytes] = {};
std::uint8_t _hangul3[kHangul3Bytes] = {};
std::uint8_t _english[kEnglishBytes] = {};
std::uint8_t _special[kSpecialBytes] = {};

const char* const han_font_names[3] = {"HAN_G16.FNT", "HAN_M16.FNT", "HAN_P16.FNT"};
const char* const eng_font_names[4] = {"ENG_G16.FNT", "ENG_M16.FNT", "ENG_I16.FNT", "ENG_O16.FNT"};

const std::uint8_t* _str_ptr = nullptr;
std::int8_t _han_1 = 0;
std::int8_t _han_2 = 0;
std::int8_t _han_3 = 0;
std::int8_t _eng = 0;
// These point at the glyphs chosen last; a part whose field is 0 keeps its old pointer, so test
// the field before drawing.
const std::uint8_t* _han_font_1 = _hangul1;
const std::uint8_t* _han_font_2 = _hangul2;
const std::uint8_t* _han_font_3 = _hangul3;

// Indexed by _han_2 - 1, giving the glyph's place within a vowel group. The zeros after the first
// entry stand at unassigned codes, which is_syllable turns away.
const std::uint8_t vowel_glyph_table[27] = {0, 1,  2,  3,  4,  0,  0,  5, 6, 7,  8,  9,  10, 0,
                                            0, 11, 12, 13, 14, 15, 16, 0, 0, 17, 18, 19, 20};
// Same index: 0 for a vowel beside the initial, 1 for one below it, 2 for one that does both.
const std::uint8_t initial_variant_table[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 0,
                                                0, 2, 1, 1, 2, 2, 2, 0, 0, 1, 1, 2, 0};

namespace {

constexpr std::size_t kNameBytes = 80;
constexpr unsigned kInitials = 19;
constexpr unsigned kVowels = 27;  // Johab vowel codes 3 to 29, unassigned ones included
constexpr unsigned kFinals = 28;
constexpr std::int8_t kUnassignedFinal = 17;  // Johab final code 18
// Bit k set: Johab vowel code k + 3 is a vowel.
constexpr std::uint32_t kAssignedVowels = 0x79F9F9F;

constexpr int kWidth = static_cast<int>(kPageWidth);
constexpr int kHeight = static_cast<int>(kPageHeight);
constexpr int kRows = 16;
// Two more than the glyph rows, which leaves a gap of two rows between lines.
constexpr int kLineHeight = 18;

// A loader's read; the count read is not checked, a short file fills only what it holds.
void read_into(int handle, std::uint8_t* table, std::size_t bytes) {
  pc::raw_read(handle, table, bytes);
}

// A font file by its name, else, for a bare name the program does not ship, the library's
// installed one of that name.
int open_font(const char* name) {
  const int handle = pc::raw_open(name);
  const char* folder = pc::installed_fonts_folder();
  // A name with a folder in it is tried only as given; the handle returned may be negative.
  if (handle >= 0 || *folder == 0 || std::strchr(name, '/') != nullptr) return handle;
  const std::string installed = std::string(folder) + "/" + name;
  return pc::raw_open(installed.c_str());
}

bool load_hangul(const char* name) {
  const int handle = open_font(name);
  if (handle < 0) return false;
  // The three tables lie one after another in the file, so the order of these reads is fixed.
  read_into(handle, _hangul1, kHangul1Bytes);
  read_into(handle, _hangul2, kHangul2Bytes);
  read_into(handle, _hangul3, kHangul3Bytes);
  pc::raw_close(handle);
  return true;
}

bool load_table(const char* name, std::uint8_t* table, std::size_t bytes) {
  const int handle = open_font(name);
  if (handle < 0) return false;
  read_into(handle, table, bytes);
  pc::raw_close(handle);
  return true;
}

// Prefix and name in the 80-byte name buffer; false when together they would not fit.
bool build_name(char (&buffer)[kNameBytes], const char* path, const char* name) {
  const std::size_t p = std::strlen(path);
  const std::size_t n = std::strlen(name);
  // The terminating zero needs a byte too: an 11-character name fits after a prefix of up to 68
  // characters.
  if (p + n >= kNameBytes) return false;
  std::memcpy(buffer, path, p);
  std::memcpy(buffer + p, name, n + 1);
  return true;
}

bool initial_valid() {
  // 0 means no initial and passes; a field value of 0 in the code arrives here as -1 and fails.
  return _han_1 >= 0 && _han_1 <= static_cast<int>(kInitials);
}

bool vowel_valid() {
  if (_han_2 == 0) return true;
  // The range test comes first, as it keeps the shift between 0 and 26.
  return _han_2 >= 1 && _han_2 <= static_cast<int>(kVowels) &&
         (kAssignedVowels >> (_han_2 - 1) & 1) != 0;
}

bool final_valid() {
  if (_han_3 == 0) return true;
  return _han_3 >= 1 && _han_3 <= static_cast<int>(kFinals) && _han_3 != kUnassignedFinal;
}

// Symbol and Hanja areas, field values 0 and unassigned codes have no glyphs in these fonts.
bool is_syllable() {
  // These checks also keep the table indexes in analysis_han_table within bounds.
  return initial_valid() && vowel_valid() && final_valid();
}

// kSpread[b] is the eight pixels of glyph byte b as 0xFF (ink) or 0 bytes, leftmost first.
struct Spread {
  std::uint8_t bytes[256][8];
};
constexpr Spread make_spread() {
  // For b = 0x81 the first and last bytes are 0xFF and the six between are 0.
  Spread s{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned k = 0; k < 8; ++k) s.bytes[b][k] = (b >> (7 - k) & 1) != 0 ? 0xFF : 0;
  return s;
}
constexpr Spread kSpread = make_spread();

// Replaces the pixels under set bits and keeps the rest. It reads and writes all eight bytes at p,
// so the whole cell must be on the page; memcpy allows p to have any alignment. Byte order does
// not matter, since mask and pixels are loaded alike and colour holds one byte repeated.
inline void blend8(std::uint8_t* p, std::uint8_t bits, std::uint64_t colour) {
  std::uint64_t mask;
  std::uint64_t pixels;
  std::memcpy(&mask, kSpread.bytes[bits], 8);
  std::memcpy(&pixels, p, 8);
  pixels = (pixels & ~mask) | (colour & mask);
  std::memcpy(p, &pixels, 8);
}

// A glyph of Bytes x 8 pixels by 16 rows, row r in colour + r when Gradient. Cells wholly on the
// page take the fast path; others drop every pixel off the page.
template <int Bytes, bool Gradient>
void draw_glyph(std::uint8_t* page, int x, int y, const std::uint8_t* glyph, unsigned colour) {
  // A two-byte glyph at x = 304 still fits the 320 columns; at 305 it takes the slow path.
  if (x >= 0 && y >= 0 && x + 8 * Bytes <= kWidth && y + kRows <= kHeight) {
    std::uint8_t* row = page + y * kWidth + x;
    std::uint64_t c = std::uint64_t{colour & 0xFF} * 0x0101010101010101u;
    for (int r = 0; r < kRows; ++r, row += kWidth, glyph += Bytes) {
      // The row's colour wraps at 256: from 250, row 6 has colour 0.
      if constexpr (Gradient) c = std::uint64_t{(colour + r) & 0xFF} * 0x0101010101010101u;
      for (int b = 0; b < Bytes; ++b)
        if (glyph[b] != 0) blend8(row + 8 * b, glyph[b], c);
    }
    return;
  }
  // The glyph pointer advances in the loop header, so rows skipped above the page still use up
  // their bytes.
  for (int r = 0; r < kRows; ++r, glyph += Bytes) {
    const int py = y + r;
    if (py < 0 || py >= kHeight) continue;
    const auto c = static_cast<std::uint8_t>(Gradient ? colour + r : colour);
    for (int b = 0; b < Bytes; ++b) {
      for (int k = 0; k < 8; ++k) {
        const int px = x + 8 * b + k;
        if ((glyph[b] >> (7 - k) & 1) != 0 && px >= 0 && px < kWidth) page[py * kWidth + px] = c;
      }
    }
  }
}

enum class Style { plain, shadow, gradient };

template <Style S, int Bytes>
void draw(std::uint8_t* page, int x, int y, const std::uint8_t* glyph, unsigned colour,
          unsigned offset) {
  // The shade goes first, so that the glyph's own ink covers it where the two overlap.
  if constexpr (S == Style::shadow)
    draw_glyph<Bytes, false>(page, x + static_cast<int>(offset), y + static_cast<int>(offset),
                             glyph, _attr_shade_color);
  draw_glyph<Bytes, S == Style::gradient>(page, x, y, glyph, colour);
}

template <Style S>
void draw_string(int x, int y, const char* string, unsigned colour, std::uint16_t delay,
                 unsigned offset) {
  std::uint8_t* page = page_pointer(_page_number);
  int px = x;
  int py = y;
  _str_ptr = reinterpret_cast<const std::uint8_t*>(string);
  while (*_str_ptr != 0) {
    // Moves _str_ptr past the character, which is what brings the loop to its end.
    if (analysis_str() != 0) {
      if (is_syllable()) {
        analysis_han_table();
        // Only ink is written, so the parts combine in the same cell. A code that is no syllable
        // still takes its 16 columns, left blank.
        if (_han_1 != 0) draw<S, 2>(page, px, py, _han_font_1, colour, offset);
        if (_han_2 != 0) draw<S, 2>(page, px, py, _han_font_2, colour, offset);
        if (_han_3 != 0) draw<S, 2>(page, px, py, _han_font_3, colour, offset);
      }
      px += 16;
    } else {
      // Codes 33 to 126 have glyphs; a space gives 0 and only moves on by 8 columns.
      if (_eng >= 1 && _eng <= 94)
        draw<S, 1>(page, px, py, _english + kEngGlyphBytes * (_eng - 1), colour, offset);
      px += 8;
    }
    if (*_str_ptr == '\n') {
      px = x;
      py += kLineHeight;
      ++_str_ptr;
    }
    delay_program(delay);
  }
}

}  // namespace

// The path is put straight before the file name, so a folder must end in its separator. 0 for han
// or eng skips that font, while the special table is read on every call that gets that far.
// Loading stops at the first failure, and fonts already read by then stay in place.
std::uint8_t read_font(std::uint16_t han, std::uint16_t eng, const char* path) {
  char name[kNameBytes];
  if (han != 0) {
    if (han > 3 || !build_name(name, path, han_font_names[han - 1]) || !load_hangul(name))
      return kFontNoHangul;
  }
  if (eng != 0) {
    if (eng > 4 || !build_name(name, path, eng_font_names[eng - 1]) ||
        !load_table(name, _english, kEnglishBytes))
      return kFontNoEnglish;
  }
  if (!build_name(name, path, "SPECIAL.FNT") || !load_table(name, _special, kSpecialBytes))
    return kFontNoSpecial;
  return kFontDone;
}

// The name is used whole, without the 80-byte buffer; the English and special tables are left
// alone.
std::uint8_t read_font_user_han(const char* name) {
  return load_hangul(name) ? 0 : 1;
}

std::uint8_t read_font_user_eng(const char* name) {
  return load_table(name, _english, kEnglishBytes) ? 0 : 1;
}

// Returns 0 after a one-byte character, 1 after a two-byte code. Must not be called at the
// terminating zero, which it would step over like any byte below 0x80.
std::uint8_t analysis_str() {
  const std::uint8_t b0 = _str_ptr[0];
  if (b0 < 0x80) {
    _eng = static_cast<std::int8_t>(b0 - 32);
    ++_str_ptr;
    return 0;
  }
  const std::uint8_t b1 = _str_ptr[1];
  // Without the top bit, w holds three 5-bit fields. Bytes 0x88 0x61 give 0x0861: initial 2, vowel
  // 3, final 1, stored as 1, 1 and 0, a syllable without a final.
  const unsigned w = (b0 - 0x80u) << 8 | b1;
  _han_1 = static_cast<std::int8_t>((w >> 10 & 0x1F) - 1);
  _han_2 = static_cast<std::int8_t>((w >> 5 & 0x1F) - 2);
  _han_3 = static_cast<std::int8_t>((w & 0x1F) - 1);
  // A lead byte cut off by the end of the string is taken alone; its final field is then 0,
  // which no syllable has.
  _str_ptr += b1 != 0 ? 2 : 1;
  return 1;
}

void analysis_han_table() {
  if (!is_syllable()) return;
  // Without a vowel there is no shape to follow: the initial takes the shape beside ㅏ.
  unsigned g1 = _han_2 != 0 ? initial_variant_table[_han_2 - 1] : 0;
  // A final needs shapes that leave room below: the initial moves three groups on and the vowel
  // one. Vowel ㅗ (_han_2 = 11) takes initial group 1 alone, group 4 with a final.
  unsigned g2 = 0;
  if (_han_3 != 0) {
    _han_font_3 = _hangul3 + kHanGlyphBytes * (_han_3 - 1);
    g1 += 3;
    g2 = 1;
  }
  if (_han_1 != 0) _han_font_1 = _hangul1 + kHangul1GroupBytes * g1 + kHanGlyphBytes * (_han_1 - 1);
  if (_han_2 != 0)
    _han_font_2 =
        _hangul2 + kHangul2GroupBytes * g2 + kHanGlyphBytes * vowel_glyph_table[_han_2 - 1];
}

// Reads 16 bytes, one a row; of the colour only the low byte counts.
void put_fnt(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint16_t colour) {
  draw_glyph<1, false>(page_pointer(_page_number), x, y, glyph, colour & 0xFF);
}

// Reads 32 bytes, two a row with the left half first.
void put_han_fnt(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint16_t colour) {
  draw_glyph<2, false>(page_pointer(_page_number), x, y, glyph, colour & 0xFF);
}

// Rows take colours from colour to colour + 15, top to bottom.
void put_fnt_multi(std::int16_t x, std::int16_t y, const std::uint8_t* glyph,
                   std::uint16_t colour) {
  draw_glyph<1, true>(page_pointer(_page_number), x, y, glyph, colour & 0xFF);
}

void put_han_fnt_multi(std::int16_t x, std::int16_t y, const std::uint8_t* glyph,
                       std::uint16_t colour) {
  draw_glyph<2, true>(page_pointer(_page_number), x, y, glyph, colour & 0xFF);
}

void make_str(std::int16_t x, std::int16_t y, const char* string, std::uint16_t colour,
              std::uint16_t delay) {
  draw_string<Style::plain>(x, y, string, colour & 0xFF, delay, 0);
}

// The shade lies offset pixels right and down, in _attr_shade_color.
void make_str_double(std::int16_t x, std::int16_t y, const char* string, std::uint16_t colour,
                     std::uint16_t delay, std::uint8_t offset) {
  draw_string<Style::shadow>(x, y, string, colour & 0xFF, delay, offset);
}

void make_str_multi(std::int16_t x, std::int16_t y, const char* string, std::uint16_t first_colour,
                    std::uint16_t delay) {
  draw_string<Style::gradient>(x, y, string, first_colour & 0xFF, delay, 0);
}

}  // namespace tessera
