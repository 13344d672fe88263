#include "game/riddle.h"

#include "game/colours.h"
#include "game/effects.h"
#include "game/frame.h"
#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/image.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "lib/util.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace game {

char ee[kLineBytes];
char ef[kLineBytes];
std::int16_t kb = 0;
std::int16_t b = 0;
std::int16_t ok = 0;

namespace {

using namespace tessera;

constexpr int kAnswerBytes = 40;  // 39 bytes and the zero
constexpr int kScreenLineBytes = 40;
constexpr int kLineUnits = 31;  // a screen line takes bytes while its width is at most this

char answers[4][kAnswerBytes];

bool ends_line(char c) {
  return c == 0 || c == '\n';
}
bool is_lead(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// A lead byte without its second byte would make the text drawing take the terminator as part
// of a syllable; it is dropped.
void drop_lone_lead(char* text) {
  int i = 0;
  while (text[i] != 0) {
    if (!is_lead(text[i])) {
      ++i;
    } else if (text[i + 1] == 0) {
      text[i] = 0;
    } else {
      i += 2;
    }
  }
}

void split_answers() {
  for (auto& answer : answers) answer[0] = 0;
  int current = 0;
  int length = 0;
  int i = 0;
  // The line break is no part of an answer: a line with fewer than four commas leaves the
  // missing answers empty.
  while (!ends_line(ef[i])) {
    const char c = ef[i++];
    if (c == ',') {
      if (++current == 4) break;
      length = 0;
    } else if (length < kAnswerBytes - 1) {
      answers[current][length++] = c;
      answers[current][length] = 0;
    }
  }
  ok = 0;
  if (current == 4 && ef[i] >= '0' && ef[i] <= '9') ok = static_cast<std::int16_t>(ef[i] - '0');
  for (auto& answer : answers) drop_lone_lead(answer);
}

// A wrong answer: the screen turns red, the final picture, a key, and the program ends.
[[noreturn]] void turned_to_stone() {
  make(5);
  fade_out(kDarkRed, 50, 10);
  delay_program(300);
  load_picture("the_end.gpg", 0);
  fade_in(kDarkRed, 50, 50);
  get_key();
  pc::exit_process(255);
}

// A right answer: the approval picture over the riddle, through page 3.
void approved() {
  _page_number = 3;
  load_picture("ok.gpg", 0);
  copy_page_char(3, 0, 10, 10, 280, 199);
  make(1);
  delay_program(3000);
  _page_number = 0;
}

}  // namespace

void mid(char* destination, const char* source, std::int16_t position, std::int16_t length) {
  int n = 0;
  if (position >= 1) {
    const char* from = source;
    // Never past the source's terminator.
    for (int i = 1; i < position && *from != 0; ++i) ++from;
    while (n < length && from[n] != 0) {
      destination[n] = from[n];
      ++n;
    }
  }
  destination[n] = 0;
}

void spass() {
  // Short names as the original's: p the position, n the screen line, w its width in units.
  int p = 1;  // 1-based position in the question, as mid takes it
  for (int n = 1;; ++n) {
    char line[kScreenLineBytes];
    int length = 0;
    int w = 0;
    bool ended = false;
    while (w <= kLineUnits) {
      char c[2];
      mid(c, ee, static_cast<std::int16_t>(p), 1);
      if (ends_line(c[0])) {
        ended = true;
        break;
      }
      if (is_lead(c[0])) {
        const char trail = ee[p];
        if (ends_line(trail)) {  // a syllable cut off by the end of the line
          ended = true;
          break;
        }
        // The line would end between the two bytes of the syllable: it ends before it.
        if (w + 1 > kLineUnits) break;
        w += trail == ' ' ? 3 : 2;
        line[length++] = c[0];
        line[length++] = trail;
        p += 2;
        continue;
      }
      w += c[0] == ' ' ? 2 : 1;
      line[length++] = c[0];
      ++p;
    }
    line[length] = 0;
    make_str(39, static_cast<std::int16_t>(20 * n + 29), line, kBlack, 0);
    make_str_multi(40, static_cast<std::int16_t>(20 * n + 30), line, kQuestionGradient, 40);
    if (ended) return;
  }
}

void select() {
  clear_key();
  std::uint8_t* hand = nullptr;
  load_image_file("hand.img", &hand, 0);
  copy_page(0, 3);
  std::int16_t c = 1;  // the cursor, 1 to 4, as the original named it
  for (;;) {
    copy_page(3, 0);
    make(2);
    if (hand != nullptr) {
      switch (c) {
        case 1:
          char_put(80, 90, hand);
          break;
        case 2:
          char_put(170, 90, hand);
          break;
        case 3:
          char_put_clip(80, 110, hand);
          break;
        default:
          char_put_clip(170, 110, hand);
          break;
      }
    }
    const std::uint16_t k = get_key();
    if (k == kKeyLeft) {
      --c;
    } else if (k == kKeyRight) {
      ++c;
    } else if (k == kKeyEsc) {
      ex();
    } else if (k == kKeyEnter) {
      make(5);
      delay_program(1400);
      if (c != ok) turned_to_stone();
      approved();
      pc::far_free(hand);
      return;
    }
    if (c < 1) c = 4;
    if (c > 4) c = 1;
  }
}

void load_pass() {
  while (kb == b) {
    if (fp != nullptr) {
      pc::text_gets(ee, kLineBytes, fp);
      pc::text_gets(ef, kLineBytes, fp);
    }
    ++kb;
  }
  split_answers();
  spass();
  make_str(70, 90, answers[0], kWhite, 0);
  make_str(160, 90, answers[1], kWhite, 0);
  make_str(70, 110, answers[2], kWhite, 0);
  make_str(160, 110, answers[3], kWhite, 0);
  make_str(1, 25, str(ok), kDarkRed, 0);
  select();
}

void pass() {
  copy_page_char(2, 0, 10, 1, 290, 130);
  load_pass();
  copy_page(1, 0);
}

}  // namespace game
