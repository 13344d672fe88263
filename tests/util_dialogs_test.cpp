// The dialogs: their keys, limits and results, what they draw, and the page exactly as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/common.h"
#include "lib/graph.h"
#include "lib/hangul.h"
#include "lib/page.h"
#include "lib/util.h"
#include "platform/memory.h"
#include "tests/support/game_fixture_data.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;

class Dialogs : public MachineTest {
 protected:
  void SetUp() override {
    set_mode(0x13);
    fixture::write_fonts(data_dir());
    read_font(1, 4, "");
    // A page of every colour, so that any pixel left behind shows.
    std::uint8_t* page = page_pointer(0);
    for (unsigned i = 0; i < kPageBytes; ++i) page[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    before.assign(page, page + kPageBytes);
  }
  // One key a wait, the screen recorded before each.
  void keys(const std::vector<std::string_view>& names) {
    for (auto name : names) {
      const pc::Key k = key(name);
      host().on_key_wait([this, k](pc::Machine& m) {
        shots.emplace_back(screen(), screen() + kPageBytes);
        m.type(k);
        return true;
      });
    }
  }
  struct Case {
    std::vector<std::string_view> keys;
    int result;
  };
  // Each case: its keys, one a wait, give its result, and the page is as before.
  void expect_cases(const std::vector<Case>& cases, const std::function<int()>& dialog) {
    for (const Case& c : cases) {
      shots.clear();
      keys(c.keys);
      EXPECT_EQ(dialog(), c.result) << c.keys.size() << " keys";
      EXPECT_EQ(shots.size(), c.keys.size());
      EXPECT_TRUE(unchanged());
    }
  }
  bool unchanged() const { return std::memcmp(screen(), before.data(), kPageBytes) == 0; }
  std::uint8_t at(std::size_t shot, int x, int y) const { return shots[shot][y * 320 + x]; }

  std::vector<std::uint8_t> before;
  std::vector<std::vector<std::uint8_t>> shots;
};

TEST_F(Dialogs, YesOrNoStartsOnYesAndTakesEnterOrSpace) {
  expect_cases(
      {
          {{"Enter"}, 1},
          {{"Space"}, 1},
          {{"Right", "Enter"}, 0},
          {{"Right", "Left", "Left", "Space"}, 1},  // Left picks yes, it does not toggle
          {{"Right", "Esc", "Up", "a", "Enter"}, 0},
      },
      [] { return yes_or_no(); });
}

TEST_F(Dialogs, YesOrNoHighlightFollowsTheChoice) {
  keys({"Right", "Enter"});
  EXPECT_EQ(yes_or_no(), 0);
  ASSERT_EQ(shots.size(), 2u);
  // Outline from (xc, 91) to (xc + 50, 108): yes at 88, no at 182; removed in the face colour.
  EXPECT_EQ(at(0, 88, 91), 9);
  EXPECT_EQ(at(0, 138, 108), 9);
  EXPECT_EQ(at(0, 182, 91), 7);
  EXPECT_EQ(at(1, 88, 91), 7);
  EXPECT_EQ(at(1, 182, 91), 9);
  EXPECT_EQ(at(1, 232, 108), 9);
  EXPECT_EQ(at(0, 80, 84), 15);  // the window's light edge
}

TEST_F(Dialogs, ReplyQuitStartsOnNoAndTakesOnlyEnter) {
  expect_cases(
      {
          {{"Enter"}, 0},
          {{"Left", "Enter"}, 1},
          {{"Space", "Esc", "Left", "Enter"}, 1},
          {{"Left", "Right", "Enter"}, 0},
          {{"Left", "Left", "Enter"}, 1},
      },
      [] { return reply_quit(); });
}

TEST_F(Dialogs, ReplyQuitDrawsItsQuestionAndHighlight) {
  keys({"Left", "Enter"});
  EXPECT_EQ(reply_quit(), 1);
  // "정말 ..." in colour 15 at (72, 80) with its shadow one pixel lower right.
  EXPECT_EQ(at(0, 72, 80), 15);
  EXPECT_EQ(at(0, 72 + 16, 80 + 16), 0);
  EXPECT_EQ(at(0, 183, 101), 9);  // no
  EXPECT_EQ(at(0, 233, 119), 9);
  EXPECT_EQ(at(1, 88, 101), 9);  // yes
  EXPECT_EQ(at(1, 183, 101), 7);
}

TEST_F(Dialogs, GenMenuMovesWithinItsItemsAndEscapeGivesMinusOne) {
  const char* items[] = {"one", "two", "three"};
  expect_cases(
      {
          {{"Enter"}, 0},
          {{"Down", "Space"}, 1},
          {{"Down", "Down", "Down", "Enter"}, 2},
          {{"Up", "Enter"}, 0},
          {{"Down", "Esc"}, -1},
          {{"Left", "Right", "Down", "Up", "Down", "Enter"}, 1},
      },
      [&] { return gen_menu(items, 3); });
}

TEST_F(Dialogs, GenMenuRefusesWithoutDrawingOrWaiting) {
  const std::string long_item(38, 'x');
  const char* ten[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const char* too_long[2] = {"a", long_item.c_str()};
  const struct {
    const char* const* items;
    std::int16_t count;
  } cases[] = {{ten, 10}, {too_long, 2}, {ten, 0}, {ten, -1}, {ten, -32768}};
  for (const auto& c : cases) {
    EXPECT_EQ(gen_menu(c.items, c.count), -1) << c.count;
    EXPECT_TRUE(unchanged());
  }
}

TEST_F(Dialogs, GenMenuOfNineLongestItemsFillsTheScreen) {
  const std::string item(37, 'x');
  const char* items[9];
  for (auto& p : items) p = item.c_str();
  keys({"Down", "Enter"});
  EXPECT_EQ(gen_menu(items, 9), 1);
  // Width 313 and height 191 centred: corners (3, 4) and (316, 195).
  EXPECT_EQ(at(0, 3, 4), 15);
  EXPECT_EQ(at(0, 316, 195), 24);
  EXPECT_EQ(at(0, 3 + 8, 4 + 8), 15);  // item 0
  // Highlight from (x + 7, y + 7 + 20 s) to (x + 10 + 8 L, y + 24 + 20 s).
  EXPECT_EQ(at(0, 10, 11), 9);
  EXPECT_EQ(at(0, 3 + 10 + 8 * 37, 4 + 24), 9);
  EXPECT_EQ(at(1, 10, 11), 7);
  EXPECT_EQ(at(1, 10, 31), 9);
  EXPECT_TRUE(unchanged());
}

std::uint8_t* icon(std::uint8_t colour) {
  auto* block = static_cast<std::uint8_t*>(pc::far_alloc(4 + 16 * 16));
  block[0] = 16;
  block[1] = 0;
  block[2] = 16;
  block[3] = 0;
  std::memset(block + 4, colour, 256);
  block[4] = 255;  // transparent: the face shows through
  return block;
}

TEST_F(Dialogs, SelectIconMovesWithinTheRowAndEscapeGivesMinusOne) {
  std::uint8_t* icons[14];
  for (int i = 0; i < 14; ++i) icons[i] = icon(static_cast<std::uint8_t>(100 + i));
  expect_cases(
      {
          {{"Enter"}, 0},
          {{"Right", "Right", "Right", "Space"}, 2},
          {{"Left", "Enter"}, 0},
          {{"Right", "Esc"}, -1},
      },
      [&] { return select_icon(icons, 3); });
  expect_cases({{{"Up", "Down", "Right", "Right", "Enter"}, 2}},
               [&] { return select_icon(icons, 14); });
  EXPECT_EQ(select_icon(icons, 15), -1);
  EXPECT_EQ(select_icon(icons, 0), -1);
  EXPECT_EQ(select_icon(icons, -1), -1);
  EXPECT_TRUE(unchanged());
  for (auto* block : icons) pc::far_free(block);
}

TEST_F(Dialogs, SelectIconOfFourteenDrawsTheRowAndItsCursor) {
  std::uint8_t* icons[14];
  for (int i = 0; i < 14; ++i) icons[i] = icon(static_cast<std::uint8_t>(100 + i));
  keys({"Right", "Enter"});
  EXPECT_EQ(select_icon(icons, 14), 1);
  // Width 292, height 32: top-left corner (14, 84); icon i at (22 + 20 i, 92).
  EXPECT_EQ(at(0, 14, 84), 15);
  EXPECT_EQ(at(0, 22 + 1, 92), 100);
  EXPECT_EQ(at(0, 22, 92), 7);  // its transparent pixel
  EXPECT_EQ(at(0, 22 + 20 * 13 + 1, 92), 113);
  // index_cursor: the frame one pixel outside the 16 x 16 cell.
  EXPECT_EQ(at(0, 21, 91), 9);
  EXPECT_EQ(at(0, 38, 108), 9);
  EXPECT_EQ(at(1, 21, 91), 7);
  EXPECT_EQ(at(1, 41, 91), 9);
  EXPECT_TRUE(unchanged());
  for (auto* block : icons) pc::far_free(block);
}

TEST_F(Dialogs, WithoutMemoryForTheWindowNothingIsDrawnAndNoKeyIsRead) {
  const char* items[] = {"one", "two"};
  std::uint8_t* icons[2] = {icon(100), icon(101)};
  const std::size_t held = machine().heap_used();
  const struct {
    const char* name;
    std::function<int()> dialog;
    int result;  // the answer that changes nothing
  } cases[] = {
      {"yes_or_no", [] { return yes_or_no(); }, 0},
      {"reply_quit", [] { return reply_quit(); }, 0},
      {"gen_menu", [&] { return gen_menu(items, 2); }, -1},
      {"select_icon", [&] { return select_icon(icons, 2); }, -1},
  };
  // Keys for a dialog that would wait: none of them may be taken.
  keys({"Left", "Enter"});
  for (const auto& c : cases) {
    fail_next_alloc();
    EXPECT_EQ(c.dialog(), c.result) << c.name;
    EXPECT_EQ(host().key_waits_left(), 2u) << c.name;
    EXPECT_TRUE(unchanged()) << c.name;
    EXPECT_EQ(machine().heap_used(), held) << c.name;
  }
  for (auto* block : icons) pc::far_free(block);
}

}  // namespace
