/*
 * Runs the program from start-up to shutdown and owns the open riddle file. main calls set first,
 * since the pages, fonts and file it prepares are needed later, then shows the logo and the menu,
 * and starts the adventure once menu returns. The story, a riddle's quit question and the ending
 * also call menu, and it then returns to them.
 */
#include "game/frame.h"

#include "game/adventure.h"
#include "game/colours.h"
#include "game/intro.h"
#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "lib/util.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace game {

pc::TextFile* fp = nullptr;

namespace {

constexpr char kRightsNotice[] = "Riddle Castle (c) The Riddle Castle developers\n";

constexpr std::uint16_t kKeyStory = 0x31;
constexpr std::uint16_t kKeyQuit = 0x32;

void close_riddles() {
  if (fp != nullptr) pc::text_close(fp);
  // Null marks the file as closed, so a later call does not close it twice.
  fp = nullptr;
}

void black_at_once() {
  tessera::set_monitor(1);
  tessera::fade_out(kBlack, 1, 1);
}

}  // namespace

void main() {
  set();
  mark();
  menu();
  play();
  close_riddles();
  tessera::close_page();
  tessera::set_mode(pc::kTextMode);
  pc::exit_process(0);
}

void set() {
  tessera::set_mode(pc::kMode256Colours);
  tessera::dp_palette();
  tessera::fix_palette();
  tessera::init_page(3);
  fp = pc::text_open("pass.dat");
  if (fp == nullptr) {
    tessera::set_mode(pc::kTextMode);
    pc::write_stdout("no!file not font!-pass.dat\n");
    pc::exit_process(255);
  }
  tessera::read_font(1, 4, "");
}

void mark() {
  black_at_once();
  tessera::load_picture("gamelogo.gpg", 0);
  tessera::set_monitor(0);
  tessera::fade_in(kBlack, 64, 25);
  tessera::delay_program(2600);
  tessera::fade_out(kBlack, 34, 25);
}

void menu() {
  black_at_once();
  // The display can come back on before the picture loads, because the palette has already been
  // faded to black.
  tessera::set_monitor(0);
  tessera::load_picture("menu.gpg", 0);
  tessera::fade_in(kBlack, 50, 50);
  tessera::clear_key();
  const std::uint16_t k = tessera::get_key();
  if (k == kKeyStory) {
    demo();
  } else if (k == kKeyQuit) {
    tessera::fade_out(kBlack, 50, 50);
    close_riddles();
    tessera::close_page();
    tessera::set_mode(pc::kTextMode);
    pc::write_stdout(kRightsNotice);
    pc::exit_process(1);
  }
}

void ex() {
  // If the menu returns, select redraws the riddle from page 3 and the choice goes on.
  if (tessera::reply_quit() != 0) menu();
}

}  // namespace game
