#pragma once
#include "platform/requires_cxx20.h"
// Hangul text: the font tables and their loaders, the analysis of Johab strings into component
// glyphs, and the drawing of glyphs and strings into the page numbered `_page_number`.
//
// A syllable is drawn by laying the glyphs of its initial consonant, vowel and final consonant
// over each other in a 16 x 16 cell; a one-byte character takes an 8 x 16 cell. Only ink pixels
// are written, and pixels that would fall off the page are dropped.
#include <cstdint>

namespace tessera {

// Sizes of the font tables. A Hangul glyph is 16 x 16 pixels, 32 bytes (two bytes a row, the
// leftmost pixel in bit 7 of the first); a one-byte character's glyph is 8 x 16, 16 bytes. A
// Hangul font file holds the three tables back to back (5888 bytes); an English font file 1504
// bytes; "SPECIAL.FNT" 224.
inline constexpr unsigned kHangul1Bytes = 3648;  // initials: 6 groups of 19 glyphs
inline constexpr unsigned kHangul2Bytes = 1344;  // vowels: 2 groups of 21 glyphs
inline constexpr unsigned kHangul3Bytes = 896;   // finals: 28 glyphs
inline constexpr unsigned kEnglishBytes = 1504;  // 94 glyphs for 0x21 to 0x7E
inline constexpr unsigned kSpecialBytes = 224;
inline constexpr unsigned kHangul1GroupBytes = 608;
inline constexpr unsigned kHangul2GroupBytes = 672;
inline constexpr unsigned kHanGlyphBytes = 32;
inline constexpr unsigned kEngGlyphBytes = 16;

// The font tables the drawings read, zero until a font is loaded (text then draws nothing).
extern std::uint8_t _hangul1[kHangul1Bytes];
extern std::uint8_t _hangul2[kHangul2Bytes];
extern std::uint8_t _hangul3[kHangul3Bytes];
extern std::uint8_t _english[kEnglishBytes];
extern std::uint8_t _special[kSpecialBytes];

// The font files read_font chooses from: Hangul 1 to 3 ("HAN_G16.FNT", "HAN_M16.FNT",
// "HAN_P16.FNT") are entries 0 to 2, English 1 to 4 ("ENG_G16.FNT", "ENG_M16.FNT",
// "ENG_I16.FNT", "ENG_O16.FNT") entries 0 to 3.
extern const char* const han_font_names[3];
extern const char* const eng_font_names[4];

// Statuses of read_font: which of its three files could not be opened.
inline constexpr std::uint8_t kFontDone = 0;
inline constexpr std::uint8_t kFontNoHangul = 1;
inline constexpr std::uint8_t kFontNoEnglish = 2;
inline constexpr std::uint8_t kFontNoSpecial = 3;

// han 0 or eng 0 keeps the loaded font; "SPECIAL.FNT" is always loaded. path is put in front of
// each name; a prefix and name longer than 79 characters, or a selection beyond its table, is
// reported as a file that cannot be opened. A failure leaves what earlier steps loaded; after a
// missing Hangul font nothing else is tried. Short files fill their tables as far as they go.
// A font file of a bare name (no '/') that is not there is read from the library's installed
// fonts (share/tessera/fonts) when the program runs on the installed library's hosts.
std::uint8_t read_font(std::uint16_t han, std::uint16_t eng, const char* path);
// A Hangul or English font file of any name into its tables: 0, or 1 when it cannot be opened.
std::uint8_t read_font_user_han(const char* name);
std::uint8_t read_font_user_eng(const char* name);

// Analysis state: the last character taken apart, and where the next one is.
extern const std::uint8_t* _str_ptr;
extern std::int8_t _han_1;  // Johab initial code - 1; 0 = none
extern std::int8_t _han_2;  // Johab vowel code - 2; 0 = none
extern std::int8_t _han_3;  // Johab final code - 1; 0 = none
extern std::int8_t _eng;    // ASCII code - 32
extern const std::uint8_t* _han_font_1;
extern const std::uint8_t* _han_font_2;
extern const std::uint8_t* _han_font_3;

// Which glyph group each vowel takes and which variant of the initial it asks for, indexed by
// the Johab vowel code - 3; unassigned codes hold 0.
extern const std::uint8_t vowel_glyph_table[27];
extern const std::uint8_t initial_variant_table[27];

// Takes the character at `_str_ptr` apart and steps over it: 1 for a two-byte code (parts in
// `_han_1` to `_han_3`), 0 for a one-byte character (`_eng`). The caller stops at the zero byte;
// a lead byte directly before it is taken alone, so the zero is never stepped over.
std::uint8_t analysis_str();
// Points `_han_font_1` to `_han_font_3` at the glyphs of the present parts of the last code.
// Parts that are absent, or that no syllable has, leave their addresses as they were.
void analysis_han_table();

// One glyph at (x, y), top left: put_fnt an 8 x 16 one, put_han_fnt a 16 x 16 one (32 bytes).
// Only ink pixels are written, in the low byte of colour; the _multi forms draw row r in colour
// + r (modulo 256), a gradient down the cell.
void put_fnt(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint16_t colour);
void put_han_fnt(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint16_t colour);
void put_fnt_multi(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint16_t colour);
void put_han_fnt_multi(std::int16_t x, std::int16_t y, const std::uint8_t* glyph,
                       std::uint16_t colour);

// Johab strings (zero-terminated; see JOHAB in lib/johab.h) from (x, y), the typewriter: delay
// milliseconds are waited after every character (0 for none). A syllable takes 16 pixels, a
// one-byte character 8; a newline after a character starts a line 18 pixels lower at x. There is
// no wrapping: text past the page's edge is dropped. Two-byte codes that are not syllables draw
// nothing and take 16 pixels; one-byte codes without a glyph (below 0x21, 0x7F) take 8.
void make_str(std::int16_t x, std::int16_t y, const char* string, std::uint16_t colour,
              std::uint16_t delay);
// Each glyph first at (x + offset, y + offset) in `_attr_shade_color`, then at (x, y).
void make_str_double(std::int16_t x, std::int16_t y, const char* string, std::uint16_t colour,
                     std::uint16_t delay, std::uint8_t offset);
// Each glyph as a gradient: row r of the cell in first_colour + r.
void make_str_multi(std::int16_t x, std::int16_t y, const char* string, std::uint16_t first_colour,
                    std::uint16_t delay);

// ---------------------------------------------------------------------------------------------
// Message box and line input: services for library users.

// Statuses of make_message; on 1 to 3 nothing is drawn and no key is read.
inline constexpr std::uint8_t kMessageDone = 0;
inline constexpr std::uint8_t kMessageTooManyLines = 1;  // more than 9
inline constexpr std::uint8_t kMessageLineTooLong = 2;   // more than 37 bytes
// The window could not be opened (no memory for what lies under it; a status of this library's
// own).
inline constexpr std::uint8_t kMessageNoWindow = 3;
inline constexpr std::uint16_t kMessageMaxLines = 9;
inline constexpr unsigned kMessageMaxBytes = 37;

// The count lines (Johab strings) in a window in the middle of the screen, colour 15 with a
// shadow, until a key; then the screen below is restored. The window is 8 x the longest line's
// bytes + 16 wide and 18 x count + 14 high. count 0 shows an empty window.
std::uint8_t make_message(const char* const* lines, std::uint16_t count);

// The most characters input_string takes; a larger max_length is held to it.
inline constexpr std::uint8_t kInputMaxLength = 81;

// One line of one-byte characters from (x, y), cells of 8 x 16 from `_english`, in the low byte
// of colour. Mode 'a' takes letters, '@' and '_'; 'n' digits, '+' and '-'; 'x' every code from
// 0x10 to 0x7F (those without a glyph, a space among them, move the pen without drawing); any
// other mode nothing. At most max_length characters (further ones are ignored); Backspace erases
// the last cell with colour 7, the window face it is meant for. Returns 0x0D after Enter, the
// line copied to destination (room for max_length + 1 bytes) with its zero; 0x1B after Escape,
// destination untouched. Nothing is echoed beyond the characters; there is no cursor.
std::uint8_t input_string(std::int16_t x, std::int16_t y, char* destination, std::uint16_t colour,
                          std::uint8_t mode, std::uint8_t max_length);

}  // namespace tessera
