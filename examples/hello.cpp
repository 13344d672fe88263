// hello: a picture fades in, a boy walks across it, a greeting is typed out in Hangul, and a key
// fades it all out.
//   cd build/examples && ./hello               in a window
//   ./hello --script FILE --shots DIR ...       on the headless runner (see its --help)
#include <cstdint>

#include "hosts/virtual/runner.h"
#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/image.h"
#include "lib/johab.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/memory.h"
#include "platform/process.h"
#ifdef EXAMPLE_WINDOW
#include "hosts/sdl/sdl_host.h"
#endif

namespace t = tessera;

void hello() {
  std::uint8_t* steps[2] = {};  // the boy's two frames
  if (t::read_font(1, 1, "") != t::kFontDone ||
      t::load_image_file("ch.img", &steps[0], 0) != t::kImageLoaded ||
      t::load_image_file("ch.img", &steps[1], 1) != t::kImageLoaded) {
    pc::write_stdout("hello: my files are not here; run me in build/examples\n");
    pc::exit_process(1);
  }
  t::set_mode(0x13);
  t::dp_palette();
  t::fix_palette();   // the colours every fade returns to
  t::all_palette(0);  // black until the fade
  t::init_page(1);    // page 1 keeps the picture, to erase the walker with
  t::_page_number = 1;
  t::load_picture("gamback.gpg", 0);
  t::_page_number = 0;
  t::copy_page(1, 0);
  t::fade_in(0, 32, 10);

  for (std::int16_t x = -28, n = 0; x <= 240; x += 4, ++n) {
    t::copy_page_cut(1, 0, x - 4, 120, x + 27, 181);
    t::char_put_clip(x, 120, steps[n % 2]);
    t::delay_program(40);
  }
  t::make_str_double(72, 24, JOHAB("안녕하세요, Tessera!"), 1, 60, 1);
  t::get_key();
  t::fade_out(0, 32, 10);

  pc::far_free(steps[0]);
  pc::far_free(steps[1]);
  t::close_page();
  t::set_mode(3);
}

int main(int argc, char** argv) {
#ifdef EXAMPLE_WINDOW
  if (argc == 1) return pc::run_sdl(argc, argv, hello);
#endif
  return pc::run_headless(argc, argv, hello);
}
