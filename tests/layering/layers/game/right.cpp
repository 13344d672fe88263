// fence: compiles
// A source of the game: the library and the machine's contract.
#include "lib/common.h"
#include "lib/page.h"
#include "platform/process.h"
#include "platform/vga.h"

void game_source() {
  tessera::set_mode(pc::kMode256Colours);
  pc::write_stdout("");
}
