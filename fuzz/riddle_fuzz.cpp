// The riddle file through the game's encounter (pass, load_pass, spass, the answer choice): each
// riddle of the input is posed in turn and answered with the number its own line gives, so that
// long files are read to their end; an answer line that names no answer ends with the wrong
// answer's exit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "game/frame.h"
#include "game/riddle.h"
#include "lib/common.h"
#include "lib/hangul.h"
#include "platform/files.h"

namespace {

constexpr int kMostRiddles = 48;

// Fonts of striped glyphs, so that the text is drawn.
void write_fonts() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::vector<std::uint8_t> glyphs(5888, 0x5A);
  for (const char* name : tessera::han_font_names) fuzz::write_file(name, glyphs.data(), 5888);
  for (const char* name : tessera::eng_font_names) fuzz::write_file(name, glyphs.data(), 1504);
  fuzz::write_file("SPECIAL.FNT", glyphs.data(), 224);
}

// Right until the cursor stands on the answer, then Enter; the action puts itself back for the
// next key wait, so that the machine, made once, always has exactly one.
int moves = 0;
void answer(pc::VirtualHost& host) {
  host.on_key_wait([&host](pc::Machine& m) {
    const int want = (game::ok >= 1 && game::ok <= 4) ? game::ok - 1 : 0;
    if (moves < want) {
      ++moves;
      m.type(pc::keys::right);
    } else {
      moves = 0;
      m.type(pc::keys::enter);
    }
    answer(host);
    return true;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_work_directory();
  write_fonts();
  fuzz::write_file("pass.dat", data, size);
  const int lines = static_cast<int>(std::count(data, data + size, '\n'));
  const int riddles = std::min(lines / 2 + 2, kMostRiddles);
  fuzz::run([&](pc::Machine&, pc::VirtualHost& host) {
    tessera::set_mode(0x13);
    tessera::read_font(1, 4, "");
    std::memset(game::ee, 0, sizeof game::ee);
    std::memset(game::ef, 0, sizeof game::ef);
    game::kb = 0;
    game::b = 0;
    game::fp = pc::text_open("pass.dat");
    moves = 0;
    if (host.key_waits_left() == 0) answer(host);
    try {
      for (int r = 0; r < riddles; ++r) {
        game::pass();
        ++game::b;
      }
    } catch (const pc::ProcessExit&) {
    }
    pc::text_close(game::fp);
    game::fp = nullptr;
  });
  return 0;
}
