#pragma once
// Korean and English text drawn by the library's own fonts, as the game draws it: the fonts are
// loaded from the data directory into an emulated PC and the strings drawn into its screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace art {

// A page of palette indices, 320 x 200, top row first.
using Page = std::vector<std::uint8_t>;

struct Mask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> ink;  // 1 where a glyph has ink
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           ink[static_cast<std::size_t>(y) * width + x] != 0;
  }
};

class Lettering {
 public:
  Lettering();
  ~Lettering();
  // Loads the Hangul font 1 and the plain English font 1.
  bool load_fonts(const std::string& data_dir, std::string& error);
  // The ink of a UTF-8 text in one line, as make_str draws it.
  Mask mask(const std::string& utf8) const;

 private:
  struct Machine;
  std::unique_ptr<Machine> machine_;
};

// The mask enlarged by `scale` at (x, y): ink in colour first + row of the glyph cell (so a
// ramp of 16 entries runs down a line at any scale), an outline of `edge` pixels in `edge_colour`
// around it, and a drop shadow `shadow` pixels down and right.
struct Style {
  int scale = 1;
  std::uint8_t first = 15;
  bool ramp = false;
  int edge = 0;
  std::uint8_t edge_colour = 0;
  int shadow = 0;
};
void letter(Page& page, const Mask& m, int x, int y, const Style& style);
// Centred on column cx.
void letter_centred(Page& page, const Mask& m, int cx, int y, const Style& style);

}  // namespace art
