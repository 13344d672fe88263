/*
 * Turns a UTF-8 string into a one-line ink mask by having the library draw it on screen page 0,
 * then paints that mask into a 320 x 200 page with optional shadow, outline and colour ramp. Fonts
 * must be loaded before a mask is taken. Taking one overwrites page 0 and the library's page
 * number, though the method is const; painting touches only the caller's page.
 */
#include "tools/art/text.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "hosts/virtual/virtual_host.h"
#include "lib/common.h"
#include "lib/hangul.h"
#include "lib/page.h"
#include "platform/machine.h"
#include "tools/core/johab.h"

namespace art {

// The host comes first because the machine is constructed from a reference to it.
struct Lettering::Machine {
  pc::VirtualHost host;
  pc::Machine machine{host};
};

Lettering::Lettering() : machine_(std::make_unique<Machine>()) {}
Lettering::~Lettering() = default;

// The change of directory outlasts the call, so later relative paths resolve from data_dir.
bool Lettering::load_fonts(const std::string& data_dir, std::string& error) {
  // The library opens files in the current directory, as the game does.
  if (chdir(data_dir.c_str()) != 0) return error = data_dir + ": cannot be entered", false;
  const std::uint8_t status = tessera::read_font(1, 1, "");
  if (status != tessera::kFontDone)
    return error = data_dir + ": the game's font files are missing (status " +
                   std::to_string(status) + ")",
           false;
  return true;
}

Mask Lettering::mask(const std::string& utf8) const {
  std::string johab;
  // Text that cannot be converted is drawn as a single question mark.
  if (!tools::utf8_to_johab(utf8, johab)) johab.assign(1, '?');
  constexpr std::uint8_t kInk = 1, kPaper = 0;
  std::uint8_t* screen = tessera::page_pointer(0);
  std::memset(screen, kPaper, tessera::kPageBytes);
  tessera::_page_number = 0;
  tessera::make_str(0, 0, johab.c_str(), kInk, 0);
  Mask m;
  m.height = 16;
  int cells = 0;
  // A byte of 0x80 or more starts a two-byte character 16 columns wide; others take 8. One
  // syllable and one ASCII letter give 24.
  for (std::size_t i = 0; i < johab.size(); ++i) {
    const bool two = static_cast<unsigned char>(johab[i]) >= 0x80;
    cells += two ? 16 : 8;
    i += two ? 1 : 0;
  }
  m.width = std::min(cells, 320);
  m.ink.resize(static_cast<std::size_t>(m.width) * m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      m.ink[static_cast<std::size_t>(y) * m.width + x] = screen[y * 320 + x] == kInk;
  return m;
}

void letter(Page& page, const Mask& m, int x, int y, const Style& s) {
  auto put = [&](int px, int py, std::uint8_t c) {
    if (px >= 0 && py >= 0 && px < 320 && py < 200)
      page[static_cast<std::size_t>(py) * 320 + px] = c;
  };
  const int k = s.scale;
  // Negatives are refused before dividing, since -1 / 2 truncates to 0 and would read the first
  // column.
  auto inked = [&](int px, int py) {  // in enlarged pixels
    return px >= 0 && py >= 0 && m.at(px / k, py / k);
  };
  const int w = m.width * k, h = m.height * k;
  if (s.shadow > 0)
    for (int v = 0; v < h; ++v)
      for (int u = 0; u < w; ++u)
        if (inked(u, v)) put(x + u + s.shadow + s.edge, y + v + s.shadow + s.edge, s.edge_colour);
  if (s.edge > 0)
    for (int v = -s.edge; v < h + s.edge; ++v)
      for (int u = -s.edge; u < w + s.edge; ++u) {
        if (inked(u, v)) continue;
        bool near = false;
        for (int dv = -s.edge; dv <= s.edge && !near; ++dv)
          for (int du = -s.edge; du <= s.edge && !near; ++du) near = inked(u + du, v + dv);
        if (near) put(x + u, y + v, s.edge_colour);
      }
  // Ink goes last, over any shadow. With a ramp at scale 2, rows 0 and 1 take `first`, rows 30 and
  // 31 `first` + 15.
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u)
      if (inked(u, v))
        put(x + u, y + v, static_cast<std::uint8_t>(s.ramp ? s.first + v / k : s.first));
}

void letter_centred(Page& page, const Mask& m, int cx, int y, const Style& style) {
  letter(page, m, cx - m.width * style.scale / 2, y, style);
}

}  // namespace art
