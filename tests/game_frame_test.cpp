// The game's frame: start-up, both orderly ends with their statuses and texts, and the keys that
// the title menu discards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frame.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/vga.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr char kNotice[] = "Riddle Castle (c) The Riddle Castle developers\n";

class Frame : public MachineTest {
 protected:
  void TearDown() override {
    if (game::fp != nullptr) pc::text_close(game::fp);
    game::fp = nullptr;
    tessera::close_page();
  }
  // Index of the first trace line ending in what, or -1.
  int trace_index(const std::string& what) const {
    const std::vector<std::string> lines = trace_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].size() >= what.size() &&
          lines[i].compare(lines[i].size() - what.size(), what.size(), what) == 0) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

TEST_F(Frame, WithoutTheRiddleFileStartUpEndsWith255InTextMode) {
  EXPECT_EQ(run(game::set), 255);
  EXPECT_EQ(stdout_text(), "no!file not font!-pass.dat\n");
  EXPECT_EQ(machine().video_mode(), 3);
  const int graphics = trace_index("mode 0x13");
  ASSERT_GE(graphics, 0);
  EXPECT_GT(trace_index("mode 0x03"), graphics);
}

TEST_F(Frame, StartUpOpensTheRiddlesPagesAndPalette) {
  write_file("pass.dat", "");
  EXPECT_EQ(run(game::set), -1);
  EXPECT_NE(game::fp, nullptr);
  EXPECT_EQ(machine().video_mode(), 0x13);
  EXPECT_EQ(tessera::_last_page_number, 3);
  for (std::uint8_t p = 1; p <= 3; ++p) EXPECT_NE(tessera::page_pointer(p), pc::video_memory());
  EXPECT_EQ(std::memcmp(tessera::_palette, tessera::default_palette, tessera::kPaletteBytes), 0);
  EXPECT_EQ(std::memcmp(dac(), tessera::default_palette, tessera::kPaletteBytes), 0);
  EXPECT_TRUE(stdout_text().empty());
}

TEST_F(Frame, TwoInTheMenuShutsDownWithTheNotice) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  type_on_wait({"2"});
  EXPECT_EQ(run(game::menu), 1);
  EXPECT_EQ(stdout_text(), kNotice);
  EXPECT_EQ(game::fp, nullptr);
  EXPECT_EQ(tessera::_last_page_number, 0);
  EXPECT_EQ(machine().video_mode(), 3);
}

TEST_F(Frame, AnyOtherKeyReturnsFromTheMenu) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  for (const char* key : {"Enter", "3", "Esc", "Left"}) {
    type_on_wait({key});
    EXPECT_EQ(run(game::menu), -1) << key;
  }
  EXPECT_NE(game::fp, nullptr);
}

TEST_F(Frame, KeysTypedDuringTheMenusFadeInAreDiscarded) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  const std::uint64_t start = now_ms();
  at_ms(start + 300, [this] { type("2"); });
  at_ms(start + 2000, [this] { type("2"); });
  type_on_wait({"Enter"});
  EXPECT_EQ(run(game::menu), -1);
  EXPECT_GE(now_ms() - start, 2500u);  // 50 steps of 50 ms
}

TEST_F(Frame, KeysTypedDuringTheLogoAreDiscardedByTheMenu) {
  write_file("pass.dat", "");
  ASSERT_EQ(run(game::set), -1);
  const std::uint64_t start = now_ms();
  at_ms(start + 100, [this] { type("2"); });
  at_ms(start + 3000, [this] { type("1"); });
  EXPECT_EQ(run(game::mark), -1);
  // 64 steps of 25 ms, 2600 ms, 34 steps of 25 ms.
  EXPECT_GE(now_ms() - start, 5050u);
  type_on_wait({"Space"});
  EXPECT_EQ(run(game::menu), -1);
}

TEST_F(Frame, MainQuitsFromTheFirstMenuWithStatus1) {
  write_file("pass.dat", "");
  type_on_wait({"2"});
  EXPECT_EQ(run(game::main), 1);
  EXPECT_EQ(stdout_text(), kNotice);
  const int graphics = trace_index("mode 0x13");
  ASSERT_GE(graphics, 0);
  EXPECT_GT(trace_index("mode 0x03"), graphics);
  EXPECT_EQ(machine().heap_used(), 0u);
}

}  // namespace
