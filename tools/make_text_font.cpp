// make-text-font UNIFONT.hex OUT.cpp: the text mode's character generator, the 95 printable
// ASCII glyphs of a .hex font at 8 x 16, as a C++ source for the machine's VGA.
#include <cstdio>
#include <string>

#include "platform/devices/text_font.h"
#include "tools/core/host_files.h"
#include "tools/core/unifont.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-text-font UNIFONT.hex OUT.cpp\n");
    return 2;
  }
  tools::HexFont hex;
  std::string error;
  if (!tools::load_hex(argv[1], hex, error)) {
    std::fprintf(stderr, "make-text-font: %s\n", error.c_str());
    return 1;
  }
  std::string out =
      "// Made by make-text-font from GNU Unifont's ASCII (GPL-2.0+ with the font embedding\n"
      "// exception, or OFL-1.1; see assets/LICENSE-unifont.txt).\n"
      "#include \"platform/devices/text_font.h\"\n\n"
      "namespace pc {\n\n"
      "const std::uint8_t kTextFont[kTextFontGlyphs][16] = {\n";
  // Glyphs go out in code point order, so entry 0 of the table is kTextFontFirst.
  for (char32_t c = pc::kTextFontFirst; c < pc::kTextFontFirst + pc::kTextFontGlyphs; ++c) {
    const auto it = hex.find(c);
    // A 16-wide glyph is refused like a missing one, as the shift below would drop its right half.
    if (it == hex.end() || it->second.width != 8) {
      std::fprintf(stderr, "make-text-font: %s has no 8 x 16 glyph for U+%04X\n", argv[1],
                   unsigned(c));
      return 1;
    }
    out += "    {";
    for (int row = 0; row < 16; ++row) {
      // The longest text, "0xFF, ", takes 6 characters and the terminator.
      char byte[8];
      // 8-wide glyphs use bits 15 to 8 of a row, so 0x1800 is written as 0x18.
      std::snprintf(byte, sizeof byte, "0x%02X%s", unsigned(it->second.rows[row] >> 8),
                    row < 15 ? ", " : "");
      out += byte;
    }
    // A backslash at the end of a // comment would join the next line to it and swallow the next
    // glyph, so it is spelled out.
    out += c == '\\' ? "},  // backslash\n" : std::string("},  // ") + char(c) + "\n";
  }
  out += "};\n\n}  // namespace pc\n";
  if (!tools::write_whole_file(argv[2], out.data(), out.size(), error)) {
    std::fprintf(stderr, "make-text-font: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
