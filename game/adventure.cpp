/*
 * Walks the hero across twelve backdrops and stops him for a riddle wherever his x equals the next
 * entry of a position table. play drives the steps and meet decides by phase: monsters, then the
 * wizard, then the freed land, which leads to the ending. Page 0 is the screen, page 1 the clean
 * backdrop, page 2 the riddle panel, and page 3 keeps what captions cover. The counter b is shared
 * with the riddle code and picks both the next riddle and the next entry.
 */
#include "game/adventure.h"

#include "game/colours.h"
#include "game/effects.h"
#include "game/frame.h"
#include "game/riddle.h"
#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/image.h"
#include "lib/johab.h"
#include "lib/midi.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/memory.h"
#include "platform/speaker.h"

namespace game {

// Entries are taken in order through b + d, and an x smaller than the one before waits for the
// next screen: 70, 120 and 170 fall on screen 1, then 40 on screen 2. A value other than 0 must be
// a multiple of kStep from 5 to 270, or the hero never stands on it and the sequence stalls.
const std::int16_t aa[kEncounters] = {
    0,   70,  120, 170, 40,  55,  80, 140, 35,  80,  140, 170, 30,  50,  70, 100, 130,
    170, 25,  50,  100, 120, 170, 30, 60,  120, 150, 40,  50,  100, 140, 30, 50,  70,
    110, 140, 150, 170, 0,   0,   20, 40,  60,  80,  100, 120, 140, 160, 170};

const std::int16_t cch[kMonsterImages] = {3, 2, 1,  6, 10, 3, 7, 4, 6,  1, 2, 1, 2, 3, 6,
                                          8, 9, 7,  4, 3,  5, 7, 9, 10, 3, 4, 7, 5, 3, 7,
                                          4, 6, 10, 9, 5,  6, 7, 1, 2,  3, 4, 5, 6, 7};

std::uint8_t* ch[2] = {};
std::int16_t kk = 0;

namespace {

using namespace tessera;

constexpr int kScreens = 12;
constexpr std::int16_t kLastX = 270;
constexpr std::int16_t kStep = 5;
constexpr std::int16_t kWizardScreen = 10;
constexpr std::int16_t kFreedScreen = 11;
constexpr std::int16_t kPhaseMonsters = 0;
constexpr std::int16_t kPhaseWizard = 9;
constexpr std::int16_t kPhaseFreed = 10;

// A sprite whose file was missing is not drawn.
void put(std::int16_t x, std::int16_t y, const std::uint8_t* block) {
  if (block != nullptr) char_put(x, y, block);
}

void introduction() {
  copy_page(0, 3);
  make_str_multi(5, 1, JOHAB("당신은 이제 마법사를 물리치고,이 나라와"), kSpeechGradient, 0);
  make_str_multi(5, 15, JOHAB("공주를 구하기 위해 성까지 여러괴물들이 "), kSpeechGradient, 0);
  make_str_multi(5, 30, JOHAB("내는 문제들을 맞춰나가야 합니다... "), kSpeechGradient, 0);
  make_str_multi(5, 45, JOHAB("만약 당신이 문제를 못맞추면 돌이 됩니다 "), kSpeechGradient, 0);
  make_str_multi(5, 60, JOHAB("행운을 빌겠습니다.<아무키나 누르세요>"), kSpeechGradient, 0);
  get_key();
  copy_page(3, 0);
}

void freeing() {
  copy_page(0, 3);
  make_str(1, 10, JOHAB("마법사가 사라지자 나라안의 괴물들은 모두"), kBlack, 150);
  make_str(1, 25, JOHAB("사라지고, 돌이 되었던 사람들이 모두 다시"), kBlack, 150);
  make_str(1, 40, JOHAB("살아났다..............."), kBlack, 150);
  delay_program(900);
  copy_page(3, 0);
}

void princess() {
  fade_out(kWhite, 50, 50);
  delay_program(2000);
  load_picture("princess.gpg", 0);
  fade_in(kWhite, 50, 50);
  make_str(1, 10, JOHAB("마법에 걸려있던 공주도 다시 깨어났다.."), kBlack, 180);
  delay_program(4000);
  ending();
}

// What the hero meets at x = a on screen s, by the phase t (names as in play).
void meet(std::int16_t s, std::int16_t a, std::int16_t& t, std::int16_t& ll, std::int16_t d) {
  const std::int16_t p = aa[b + d];
  if (t == kPhaseMonsters) {
    if (p != 0 && p == a) {
      chf(1, d);
      delay_program(1900);
      pass();
      chf(0, d);
      // load_pass reads a new riddle only while kb equals b and raises kb by one, so b must follow
      // by exactly one per solved riddle.
      ++b;
    }
  } else if (t == kPhaseWizard) {
    if (p != 0 && p == a) {
      chf2(1);
      pass();
      ++ll;
      // The seven entries from 20 to 140 bring ll to 7 and the wizard returns each time; the one
      // at 160 makes it 8 and defeats him.
      if (ll <= 7) {
        chf2(2);
        ++b;
      } else {
        chf2(3);
        ++ll;
        // From here on aa is no longer compared with the hero's x, so the final 170 is never met.
        t = kPhaseFreed;
      }
    }
  } else if (s == kFreedScreen) {
    if (a == 10) freeing();
    if (a == 50) princess();
  }
}

}  // namespace

void move_img(std::int16_t x, std::int16_t y, std::uint8_t* image) {
  if (kk == 1) copy_page(1, 0);
  kk = 1;
  put(x, y, image);
}

void chf(std::int16_t mode, std::int16_t skip) {
  if (mode != 1) {
    copy_page(1, 0);
    return;
  }
  std::uint8_t* monster = nullptr;
  // The image goes by b alone and the place by b + skip, as a zero takes a slot in aa but none in
  // cch. The first monster has b = 0 and skip = 1: image cch[0] = 3, x = aa[1] + 70 = 140.
  load_image_file("cccc.img", &monster, static_cast<std::uint16_t>(cch[b]));
  const std::int16_t p = aa[b + skip];
  if (monster != nullptr) char_put_clip(static_cast<std::int16_t>(p + 70), 130, monster);
  make_str(1, 10, JOHAB("괴물이 나타났다!!!"), kWhite, 50);
  pc::far_free(monster);
}

void chf2(std::int16_t mode) {
  std::uint8_t* wizard[3] = {};
  for (std::uint16_t i = 0; i < 3; ++i) load_image_file("ma5.img", &wizard[i], i);
  if (mode == 1) {
    copy_page(0, 3);
    put(170, 90, wizard[0]);
    delay_program(800);
    copy_page(3, 0);
    put(170, 80, wizard[1]);
    delay_program(500);
    copy_page(3, 0);
    put(170, 90, wizard[0]);
    delay_program(2000);
  } else if (mode == 2) {
    copy_page(3, 0);
  } else if (mode == 3) {
    static constexpr std::int16_t kFragments[8][2] = {{170, 130}, {190, 150}, {160, 140},
                                                      {180, 130}, {210, 155}, {230, 200},
                                                      {250, 200}, {260, 250}};
    // pass has used page 3 for the answer cursor and the approval picture, so the screen is saved
    // afresh, before the captions; the first restore therefore wipes them.
    copy_page(0, 3);
    make_str(40, 10, JOHAB("으읔!! 내가 지다니.........!!"), kDarkRed, 50);
    make_str(40, 25, JOHAB("그러나 나는 다시 부활할것이다..!!"), kDarkRed, 50);
    delay_program(2000);
    for (int burst = 0; burst < 3; ++burst) {
      make(1);
      // The last three lie below the screen: drawn only as far as the page goes.
      for (const auto& at : kFragments) put(at[0], at[1], wizard[2]);
      delay_program(800);
      copy_page(3, 0);
    }
  }
  for (auto* block : wizard) pc::far_free(block);
}

void end_voc() {
  chf2(1);
  make_str_multi(55, 10, JOHAB("마법사:하하하..대단하군 여기까지"), kSpeechGradient, 260);
  make_str_multi(55, 25, JOHAB("       찾아오다니..흠,그러나 나한"), kSpeechGradient, 260);
  make_str_multi(55, 40, JOHAB("       테는 안될껄..크하하"), kSpeechGradient, 260);
  delay_program(1700);
  copy_page(3, 0);
}

void ending() {
  load_picture("larst2.gpg", 0);
  copy_page(0, 3);
  init_midi();
  play_midi("ending.mdi");
  for (std::uint8_t d = 0; d < 2; ++d) {
    _page_number = 1;
    load_picture("end.gpg", d);
    _page_number = 0;
    for (std::int16_t s = 5; s <= 195; s += 5) {
      // Each frame is built on page 2 over the backdrop from page 3. The credits rise from the
      // bottom: at s = 5 rows 1 to 5 land at y = 195, at s = 195 rows 1 to 195 land at y = 5.
      copy_page(3, 2);
      copy_page_move(1, 2, 0, 1, 319, s, 0, static_cast<std::int16_t>(200 - s));
      copy_page(3, 0);
      copy_page_char(2, 0, 0, 0, 319, 199);
      delay_program(800);
    }
    for (std::int16_t s = 5; s <= 195; s += 5) {
      copy_page_move(1, 2, 0, s, 319, 195, 0, 1);
      copy_page(3, 0);
      copy_page_char(2, 0, 0, 0, 319, 199);
      delay_program(800);
    }
  }
  delay_program(800);
  fade_out(kBlack, 50, 50);
  close_midi();
  menu();
}

void play() {
  load_image_file("ch.img", &ch[0], 0);
  load_image_file("ch.img", &ch[1], 1);
  b = 0;
  _page_number = 2;
  load_picture("main2.gpg", 0);
  _page_number = 0;
  // The original's short names: t the phase, ll the wizard's riddles answered, d the zero
  // entries of aa skipped; a the hero's x and f his walking frame on screen s.
  std::int16_t t = kPhaseMonsters;
  std::int16_t ll = 0;
  std::int16_t d = 0;
  std::int16_t lift = 0;
  for (std::int16_t s = 0; s < kScreens; ++s) {
    load_picture("gamback.gpg", static_cast<std::uint8_t>(s));
    copy_page(0, 1);
    std::int16_t a = 0;
    std::int16_t f = 0;
    while (a < kLastX) {
      a = static_cast<std::int16_t>(a + kStep);
      if (s == 0 && a == kStep) introduction();
      if (f > 1) {
        f = 0;
        lift = 5;
      }
      // The hero bobs as he walks: y is 130 on the very first step, then 132, 135, 132, 135.
      move_img(a, static_cast<std::int16_t>(130 + lift), ch[f]);
      pc::delay(200);
      ++f;
      lift = 2;
      if (s == kWizardScreen && a == kStep) {
        t = kPhaseWizard;
        end_voc();
      }
      meet(s, a, t, ll, d);
    }
    kk = 0;
    // One zero is passed over at the end of a screen. Entry 0 leaves screen 0 empty; the zeros at
    // 38 and 39 are skipped after screens 8 and 9, so screen 9 is empty too and the wizard's
    // screen starts at entry 40.
    if (aa[b + d] == 0) ++d;
  }
}

}  // namespace game
