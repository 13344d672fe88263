// services: what the library offers beyond the game. Music plays from a .mdi file while sixteen
// reds cycle on the user tick; bars are rotated and scrolled; a message box waits for a key and
// a line input asks for a name; then an FLI animation plays the road's screens once.
//   cd build/examples && ./services            in a window
//   ./services --script FILE --shots DIR ...    on the headless runner (see its --help)
#include <string>

#include "hosts/virtual/runner.h"
#include "lib/common.h"
#include "lib/fli.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/johab.h"
#include "lib/midi.h"
#include "lib/palette.h"
#include "platform/process.h"
#ifdef EXAMPLE_WINDOW
#include "hosts/sdl/sdl_host.h"
#endif

namespace t = tessera;

void services() {
  if (t::read_font(1, 1, "") != t::kFontDone) {
    pc::write_stdout("services: my files are not here; run me in build/examples\n");
    pc::exit_process(1);
  }
  t::set_mode(0x13);
  t::dp_palette();
  t::fix_palette();
  t::init_midi();
  t::play_midi("tune.mdi");

  for (int i = 0; i < 16; ++i) t::bar(i * 20, 0, i * 20 + 19, 39, 32 + i);
  t::set_cycle(32, 47, 1);  // one step every second tick

  // Four columns turn a quarter to the left; four rows scroll up by one, the last cleared.
  for (int i = 0; i < 4; ++i) t::bar(16 + i * 16, 56, 31 + i * 16, 119, 1 + i);
  for (int i = 0; i < 4; ++i) t::bar(240, 56 + i * 16, 303, 71 + i * 16, 9 + i);
  for (int step = 0; step < 16; ++step) {
    t::rotate(16, 56, 79, 119, 'l', 1);
    t::scroll_clear(240, 56, 303, 119, 'u', 1);
    t::delay_program(20);
  }
  t::delay_program(500);

  const char* lines[] = {JOHAB("팔레트가 돌고, 음악이 흐릅니다."), JOHAB("아무 키나 누르세요.")};
  t::make_message(lines, 2);

  t::make_str(16, 150, "Name:", 15, 0);
  char name[13] = {};
  if (t::input_string(64, 150, name, 14, 'a', 12) == t::kKeyEnter)
    pc::write_stdout(("Hello, " + std::string(name) + "!\n").c_str());

  t::reset_cycle();
  t::fli_play("road.fli", 'n');  // no stop hook: one pass, the last frame stays
  t::get_key();
  t::stop_melody();
  t::close_midi();
  t::set_mode(3);
}

int main(int argc, char** argv) {
#ifdef EXAMPLE_WINDOW
  if (argc == 1) return pc::run_sdl(argc, argv, services);
#endif
  return pc::run_headless(argc, argv, services);
}
