// Builds the eight font files from a .hex font: the Hangul components fitted to its
// precomposed syllables, English glyphs from its ASCII, the alternate faces, the symbols.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/core/faces.h"
#include "tools/core/han_fit.h"
#include "tools/core/host_files.h"

namespace {

// Prints its own failure, so main needs only the result.
bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::string error;
  if (tools::write_whole_file(path, data, size, error)) return true;
  std::fprintf(stderr, "make-fonts: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-fonts UNIFONT.hex OUTDIR\n");
    return 2;
  }
  tools::HexFont hex;
  std::string error;
  std::vector<tools::Glyph> reference;
  std::array<tools::Glyph, 94> english;
  // The chain stops at the first step that fails, so error holds that step's message. load_hex
  // must come first, as the other two read the map it fills.
  if (!tools::load_hex(argv[1], hex, error) || !tools::reference_syllables(hex, reference, error) ||
      !tools::english_glyphs(hex, english, error)) {
    std::fprintf(stderr, "make-fonts: %s\n", error.c_str());
    return 1;
  }
  const std::string dir = std::string(argv[2]) + "/";
  // Only this face is fitted to the reference syllables. The bold and italic ones are transformed
  // from it, so a change to the fit reaches all three files.
  const tools::HanFont regular = tools::fit_han_font(reference);
  const auto g = tools::han_font_bytes(regular);
  const auto m = tools::han_font_bytes(tools::transformed(regular, tools::bold));
  const auto p = tools::han_font_bytes(tools::transformed(regular, tools::italic));
  // The four English faces start from the same 94 glyphs and differ only in the function passed;
  // the plain face passes none.
  const auto eg = tools::english_bytes(english, nullptr);
  const auto em = tools::english_bytes(english, tools::bold);
  const auto ei = tools::english_bytes(english, tools::italic);
  const auto eo = tools::english_bytes(english, tools::outline);
  const auto sp = tools::special_bytes();
  // All bytes are ready before the first file is opened, so bad input writes nothing. The chain
  // stops at the first file that fails, and those written before it stay.
  const bool ok = write_file(dir + "HAN_G16.FNT", g.data(), g.size()) &&
                  write_file(dir + "HAN_M16.FNT", m.data(), m.size()) &&
                  write_file(dir + "HAN_P16.FNT", p.data(), p.size()) &&
                  write_file(dir + "ENG_G16.FNT", eg.data(), eg.size()) &&
                  write_file(dir + "ENG_M16.FNT", em.data(), em.size()) &&
                  write_file(dir + "ENG_I16.FNT", ei.data(), ei.size()) &&
                  write_file(dir + "ENG_O16.FNT", eo.data(), eo.size()) &&
                  write_file(dir + "SPECIAL.FNT", sp.data(), sp.size());
  return ok ? 0 : 1;
}
