/*
 * Plays the opening story to music: two sprites appear and vanish over a backdrop, then four
 * blocks of text are written over three pictures. Each of these pictures is loaded into page 1 out
 * of sight and copied to the screen when its text is due, so page 1 may be refilled only after
 * that copy. demo ends by calling menu, which may call demo again.
 */
#include "game/intro.h"

#include "game/colours.h"
#include "game/frame.h"
#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/image.h"
#include "lib/johab.h"
#include "lib/midi.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/memory.h"

namespace game {

namespace {

using namespace tessera;

struct Block {
  const char* lines[3];
};

const Block kStory[4] = {
    {{JOHAB("평화로왔던 한 나라에 무시무시한 마법사가"),
      JOHAB("나타났다.그는 급기야 나라전체를 마법으로"), JOHAB("장악하기에 이른다....")}},
    {{JOHAB("그의 마법으로 만들어진 요괴들이 사람들"),
      JOHAB("에게 수수께끼를 내서 맞추지 못하면 돌로 "),
      JOHAB("변하게 해버리는 무서운 마법이였다.. ")}},
    {{JOHAB("벌써 나라안의 많은 사람들이 요괴들에게"),
      JOHAB("당해서 돌로 변해버렸다...그 아무도 이"),
      JOHAB("혼란한 상황을 수습하지 못하고 있을때..")}},
    {{JOHAB("어디선가 홀연히 이 나라를 구하겠다는"), JOHAB("용사가 나타났다............"),
      JOHAB("그는 바로 당신이다..")}},
};

void story(int block) {
  make_str_multi(2, 146, kStory[block].lines[0], kStoryGradient, 190);
  make_str_multi(2, 161, kStory[block].lines[1], kStoryGradient, 190);
  make_str_multi(2, 176, kStory[block].lines[2], kStoryGradient, 190);
}

void load_into_page1(const char* name) {
  _page_number = 1;
  load_picture(name, 0);
  // Back to the screen's page, or the next load_picture, such as the menu's, would fill page 1
  // instead.
  _page_number = 0;
}

// A sprite or piece that could not be had is not drawn.
void put(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  if (block != nullptr) char_put(x, y, block);
}

}  // namespace

void demo() {
  init_midi();
  play_midi("ma.mdi");
  // The screen goes white at a retrace, straight from the menu (a monitor switched off would show
  // black meanwhile), and the picture loaded under the white appears only through the fade.
  all_palette(kWhite);
  load_picture("back.gpg", 0);
  fade_in(kWhite, 64, 25);
  std::uint8_t* sprite1 = nullptr;
  std::uint8_t* sprite2 = nullptr;
  load_image_file("SD.img", &sprite1, 0);
  load_image_file("SD2.img", &sprite2, 0);
  std::uint8_t* piece1 = nullptr;
  std::uint8_t* piece2 = nullptr;
  // Taken before a sprite is drawn: these two pieces of bare background are what erases the
  // sprites in each round.
  get_image(40, 50, 129, 120, &piece1);
  get_image(190, 50, 270, 160, &piece2);
  load_into_page1("ma.gpg");
  for (int round = 0; round < 3; ++round) {
    put(40, 50, sprite1);
    delay_program(500);
    if (piece1 != nullptr) copy_put(40, 50, piece1);
    delay_program(190);
    put(190, 50, sprite2);
    put(40, 50, sprite1);
    delay_program(600);
    put(190, 50, piece2);
    put(40, 50, piece1);
    delay_program(300);
  }
  delay_program(600);
  pc::far_free(piece1);
  pc::far_free(piece2);
  pc::far_free(sprite1);
  pc::far_free(sprite2);
  copy_page_char(1, 0, 40, 10, 300, 150);
  load_into_page1("stone.gpg");
  story(0);
  delay_program(600);
  copy_page(1, 0);
  story(1);
  delay_program(200);
  // stone.gpg is still in page 1, so copying it again wipes block 1 before block 2 is written.
  copy_page(1, 0);
  story(2);
  load_into_page1("oung.gpg");
  delay_program(200);
  copy_page(1, 0);
  story(3);
  delay_program(700);
  fade_out(kBlack, 64, 16);
  delay_program(400);
  clear_key();
  // The player is closed before menu runs, because choosing the story there calls init_midi again.
  close_midi();
  menu();
}

}  // namespace game
