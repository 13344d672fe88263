/*
 * Small dialogs and helpers for programs that draw on the page: yes/no questions, a text menu, an
 * icon row, noise, and two string functions. The dialogs share one course: open a window that
 * saves what it covers, draw the contents, run a key loop that moves a coloured box, then close
 * the window with the saved pointer. choose_yes_no and choose_item are those key loops. The noise
 * functions share noise_rows, which writes straight to the current page.
 */
#include "lib/util.h"

#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/image.h"
#include "lib/johab.h"
#include "lib/page.h"
#include "platform/ports.h"
#include "platform/timer.h"

namespace tessera {

namespace {

constexpr std::uint8_t kFaceColour = 7;
constexpr std::uint8_t kHighlight = 9;
constexpr std::uint16_t kKeySpace = 0x20;

// Highlight x by choice: 0 = no, 1 = yes.
constexpr std::int16_t kYesNoX[2] = {182, 88};
constexpr std::int16_t kQuitX[2] = {183, 88};

// With the sums in gen_menu and select_icon, these limits keep a menu within 313 by 191 pixels and
// an icon row within 292 by 32.
constexpr int kMenuMaxItems = 9;
constexpr int kMenuMaxBytes = 37;
constexpr int kIconMaxCount = 14;

// The answer of a yes/no dialog whose window could not be opened: no, the one that changes
// nothing.
constexpr std::uint8_t kDialogNotShown = 0;

// The one buffer behind str: each call overwrites the text returned by the last.
char number_text[18];

void text(std::int16_t x, std::int16_t y, const char* s, std::uint16_t colour) {
  make_str_double(x, y, s, colour, 0, 1);
}

// Left picks yes, Right no; the other keys only redraw the highlight.
std::uint8_t choose_yes_no(std::uint8_t choice, const std::int16_t* xs, std::int16_t y1,
                           std::int16_t y2, bool space_confirms) {
  // choice doubles as the index into xs, so yes (1) is the left position: with kYesNoX its box
  // runs from x 88 to 138.
  box(xs[choice], y1, static_cast<std::int16_t>(xs[choice] + 50), y2, kHighlight);
  for (;;) {
    // Esc has no effect here; the loop ends only with Enter, or with Space where space_confirms is
    // set.
    const std::uint16_t k = get_key();
    box(xs[choice], y1, static_cast<std::int16_t>(xs[choice] + 50), y2, kFaceColour);
    if (k == kKeyLeft) choice = 1;
    if (k == kKeyRight) choice = 0;
    box(xs[choice], y1, static_cast<std::int16_t>(xs[choice] + 50), y2, kHighlight);
    if (k == kKeyEnter || (space_confirms && k == kKeySpace)) return choice;
  }
}

// Moves the highlight over count items with the back and forth keys until Enter or Space picks
// one; -1 for Esc.
template <typename Highlight>
std::int16_t choose_item(std::int16_t count, std::uint16_t back, std::uint16_t forth,
                         const Highlight& highlight) {
  std::int16_t s = 0;
  highlight(s, kHighlight);
  std::uint16_t k = 0;
  do {
    k = get_key();
    // Erases the box at the old item before s changes; afterwards its position would be lost and
    // two boxes would show.
    highlight(s, kFaceColour);
    // The selection stops at both ends and does not wrap round.
    if (k == back && s > 0) --s;
    if (k == forth && s < count - 1) ++s;
    highlight(s, kHighlight);
  } while (k != kKeyEnter && k != kKeySpace && k != kKeyEsc);
  return k == kKeyEsc ? -1 : s;
}

// Counts bytes, not characters: a two-byte Hangul syllable counts as 2, in step with the 8 pixels
// a byte that gen_menu allows.
int byte_length(const char* s) {
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

void noise_rows(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  // The running timer's count is the seed, so repeated calls give different noise.
  std::uint16_t s = pc::inport(pc::kPitCounter0);
  std::uint8_t* page = page_pointer(_page_number);
  // 32-bit counters let the inclusive loops end even when x2 or y2 is 32767, which a 16-bit
  // counter could not pass.
  for (std::int32_t y = y1; y <= y2; ++y) {
    for (std::int32_t x = x1; x <= x2; ++x) {
      // Drawn for positions off the page too, so the sequence depends on the rectangle alone.
      const std::uint8_t colour = noise_next(s);
      // Only what lies on the page, whatever the clip window says.
      if (x >= 0 && x < static_cast<std::int32_t>(kPageWidth) && y >= 0 &&
          y < static_cast<std::int32_t>(kPageHeight)) {
        page[y * kPageWidth + x] = colour;
      }
    }
  }
}

}  // namespace

std::uint8_t yes_or_no() {
  std::uint8_t* saved = nullptr;
  if (open_window(80, 84, 240, 115, &saved) != kWindowDone) return kDialogNotShown;
  text(87, 92, JOHAB("  네        아니요"), 14);
  const std::uint8_t choice = choose_yes_no(1, kYesNoX, 91, 108, true);
  close_window(80, 84, saved);
  return choice;
}

// Starts on no and does not accept Space, so a stray Enter or Space does not quit; yes_or_no
// starts on yes and takes both.
std::uint8_t reply_quit() {
  std::uint8_t* saved = nullptr;
  if (open_window(64, 72, 256, 127, &saved) != kWindowDone) return kDialogNotShown;
  text(72, 80, JOHAB("정말 종료하시겠습니까?"), 15);
  text(72, 102, JOHAB("    네        아니요"), 14);
  const std::uint8_t choice = choose_yes_no(0, kQuitX, 101, 119, false);
  close_window(64, 72, saved);
  return choice;
}

// Returns the index of the chosen item. Esc, a refused list and a window that did not open all
// give -1. The checks come before the window opens, so a refusal leaves nothing to close.
std::int16_t gen_menu(const char* const* items, std::int16_t count) {
  // An empty menu has nothing to choose: refused like a too long one.
  if (count > kMenuMaxItems || count <= 0) return -1;
  int longest = 0;
  for (int i = 0; i < count; ++i) {
    const int n = byte_length(items[i]);
    if (n > longest) longest = n;
  }
  if (longest > kMenuMaxBytes) return -1;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t* saved = nullptr;
  if (center_window(&x, &y, &saved, static_cast<std::int16_t>(8 * longest + 17),
                    static_cast<std::int16_t>(20 * count + 11)) != kWindowDone) {
    return -1;
  }
  // Rows are 20 pixels apart: item 2 has its text at y + 48 and its box from y + 47 to y + 64.
  for (int i = 0; i < count; ++i) {
    text(static_cast<std::int16_t>(x + 8), static_cast<std::int16_t>(y + 8 + 20 * i), items[i], 15);
  }
  const std::int16_t s = choose_item(count, kKeyUp, kKeyDown, [&](std::int16_t i, std::uint8_t c) {
    box(static_cast<std::int16_t>(x + 7), static_cast<std::int16_t>(y + 7 + 20 * i),
        static_cast<std::int16_t>(x + 10 + 8 * longest), static_cast<std::int16_t>(y + 24 + 20 * i),
        c);
  });
  close_window(x, y, saved);
  return s;
}

std::int16_t select_icon(std::uint8_t* const* icons, std::int16_t count) {
  // An empty row would put its cursor outside its window, where closing cannot mend it.
  if (count > kIconMaxCount || count <= 0) return -1;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t* saved = nullptr;
  if (center_window(&x, &y, &saved, static_cast<std::int16_t>(20 * count + 12), 32) !=
      kWindowDone) {
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    char_put(static_cast<std::int16_t>(x + 8 + 20 * i), static_cast<std::int16_t>(y + 8), icons[i]);
  }
  // Cursors of neighbouring icons do not touch: the first spans x + 7 to x + 24, the next begins
  // at x + 27. Erasing one therefore leaves the other whole.
  const std::int16_t s =
      choose_item(count, kKeyLeft, kKeyRight, [&](std::int16_t i, std::uint8_t c) {
        index_cursor(static_cast<std::int16_t>(x + 8 + 20 * i), static_cast<std::int16_t>(y + 8),
                     c);
      });
  close_window(x, y, saved);
  return s;
}

// Frames a 16 by 16 area from one pixel outside, so drawing or erasing it leaves the icon's own
// pixels alone.
void index_cursor(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  box(static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(y - 1),
      static_cast<std::int16_t>(x + 16), static_cast<std::int16_t>(y + 16), colour);
}

// Adds a constant, then rotates the state left by one bit; the bit that wraps round picks the
// colour. State 0 becomes 0x4321, then 0x8642, and gives 255; the next call reaches 0xC963, then
// 0x92C7, and gives 0.
std::uint8_t noise_next(std::uint16_t& state) {
  state = static_cast<std::uint16_t>(state + 0x4321);
  const bool carry = (state & 0x8000) != 0;
  state = static_cast<std::uint16_t>((state << 1) | (carry ? 1 : 0));
  return carry ? 0 : 255;
}

void tv_noise() {
  noise_rows(0, 0, kPageWidth - 1, kPageHeight - 1);
}

void tv_noise_clip() {
  noise_rows(_min_x, _min_y, _max_x, _max_y);
}

// Shortens the path in place to end after its last backslash, so C:\ART\A.PCX becomes C:\ART\.
// Without a backslash it stays as it was.
void get_path(char* path) {
  char* last = nullptr;
  for (char* p = path; *p != 0; ++p) {
    if (*p == '\\') last = p;
  }
  if (last != nullptr) last[1] = 0;
}

char* str(std::int16_t n) {
  char digits[8];
  int count = 0;
  // In 32 bits, so that -32768 has a positive counterpart.
  std::int32_t v = n < 0 ? -static_cast<std::int32_t>(n) : n;
  // Digits come out lowest first and are copied back in reverse. Testing at the end gives 0 its
  // one digit.
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  int i = 0;
  if (n < 0) number_text[i++] = '-';
  while (count > 0) number_text[i++] = digits[--count];
  number_text[i] = 0;
  return number_text;
}

}  // namespace tessera
