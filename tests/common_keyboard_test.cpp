// The BIOS keyboard paths (draining, waiting, clearing) and the multi-key table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "lib/common.h"
#include "platform/bios.h"
#include "platform/interrupts.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;

class Keyboard : public MachineTest {};

TEST_F(Keyboard, GetKeyTakesEveryTypedAheadKeyAndReturnsTheLast) {
  type("a");
  type("b");
  type("3");
  EXPECT_EQ(get_key(), '3');
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(Keyboard, KeyCodes) {
  struct Case {
    const char* name;
    // Keys with a character give its ASCII code; the others give their scan code in the high byte,
    // so Left is 0x4B00.
    std::uint16_t code;
  } cases[] = {{"Enter", 0x0D},  {"Esc", 0x1B},     {"1", 0x31},    {"2", 0x32},
               {"Left", 0x4B00}, {"Right", 0x4D00}, {"Up", 0x4800}, {"Down", 0x5000},
               {"F1", 0x3B00},   {"Space", 0x20},   {"A", 'A'}};
  for (const Case& c : cases) {
    type(c.name);
    EXPECT_EQ(get_key(), c.code) << c.name;
  }
}

TEST_F(Keyboard, GetKeyWaitsForAKey) {
  // The key arrives at 700 ms of machine time, so get_key must let that time pass while it waits.
  at_ms(700, [this] { type("x"); });
  EXPECT_EQ(get_key(), 'x');
  EXPECT_GE(now_ms(), 700u);
  EXPECT_LT(now_ms(), 800u);
}

TEST_F(Keyboard, ActionKeyReturnsZeroAtOnceWhenNoKeyWaits) {
  const std::uint64_t before = now_us();
  EXPECT_EQ(action_key(), 0);
  EXPECT_LT(now_us() - before, 1000u);
  type("Left");
  type("Enter");
  // Of several waiting keys the last wins, as in get_key: Left is dropped and Enter returned.
  EXPECT_EQ(action_key(), 0x0D);
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(Keyboard, ClearKeyDiscardsWaitingKeys) {
  type("1");
  type("2");
  clear_key();
  EXPECT_FALSE(pc::bios_key_waiting());
  EXPECT_EQ(action_key(), 0);
  type_on_wait({"Esc"});
  EXPECT_EQ(get_key(), 0x1B);
}

class MultiKey : public MachineTest {
 protected:
  // The table, count and flag are globals that outlive a test, so they start from zero here. The
  // handler must be read before set_multi_key replaces vector 9.
  void SetUp() override {
    std::memset(_key, 0, sizeof _key);
    _key_press = 0;
    _multi_key_flag = 0;
    bios_handler = pc::getvect(9);
    set_multi_key();
  }
  void TearDown() override { reset_multi_key(); }
  pc::InterruptHandler bios_handler = nullptr;
};

TEST_F(MultiKey, InstallsOnceAndPutsTheBiosHandlerBack) {
  EXPECT_EQ(_multi_key_flag, 1);
  EXPECT_EQ(pc::getvect(9), &new_key_vect);
  // A second install must not save new_key_vect as the old handler, or the reset below could not
  // bring the BIOS one back.
  set_multi_key();
  EXPECT_EQ(old_key_vect, bios_handler);
  reset_multi_key();
  EXPECT_EQ(_multi_key_flag, 0);
  EXPECT_EQ(pc::getvect(9), bios_handler);
  // A different handler in the vector makes a needless restore visible: a reset that wrote
  // old_key_vect again would replace null_function.
  pc::setvect(9, &null_function);
  reset_multi_key();  // a second reset changes nothing
  EXPECT_EQ(pc::getvect(9), &null_function);
  // The flag is already 0, so the reset in TearDown leaves the vector alone and the test restores
  // it itself.
  pc::setvect(9, bios_handler);
}

TEST_F(MultiKey, HeldKeysWithRepeats) {
  press("a");
  advance_ms(2000);  // the keyboard repeats the held key meanwhile
  EXPECT_EQ(_key[0x1E], 1);
  // The count is of keys held, not of key-down codes received, so the repeats leave it at 1.
  EXPECT_EQ(_key_press, 1);
  press("s");
  advance_ms(10);
  EXPECT_EQ(_key[0x1F], 1);
  EXPECT_EQ(_key_press, 2);
  release("a");
  release("s");
  advance_ms(10);
  EXPECT_EQ(_key[0x1E], 0);
  EXPECT_EQ(_key[0x1F], 0);
  EXPECT_EQ(_key_press, 0);
  // Nothing reached the BIOS buffer.
  EXPECT_FALSE(pc::bios_key_waiting());
}

TEST_F(MultiKey, GreyKeysMarkTheirKeypadTwinsAndPrefixesChangeNothing) {
  press("Left");  // 0xE0 0x4B
  advance_ms(10);
  EXPECT_EQ(_key[0x4B], 1);
  // 0x60 is the prefix 0xE0 without its top bit, the entry that would change if the prefix were
  // taken for a key.
  EXPECT_EQ(_key[0x60], 0);
  EXPECT_EQ(_key_press, 1);
  release("Left");  // 0xE0 0xCB
  advance_ms(10);
  EXPECT_EQ(_key[0x4B], 0);
  EXPECT_EQ(_key_press, 0);
  // A release without a press must not take the count below 0.
  release(0x30);  // a key that was never down
  advance_ms(10);
  EXPECT_EQ(_key_press, 0);
}

TEST(ByteOrder, Helpers) {
  // The helpers read the high byte first: 0x000001E0 is 480, and so is the word 0x01E0 at offset
  // 2.
  const std::uint8_t dword[] = {0x00, 0x00, 0x01, 0xE0};
  EXPECT_EQ(get_dword(dword), 480u);
  EXPECT_EQ(get_word(dword + 2), 480);
  const std::uint8_t high[] = {0x80, 0x01, 0x02, 0x03};
  EXPECT_EQ(get_dword(high), 0x80010203u);
  EXPECT_EQ(get_word(high), 0x8001);
  EXPECT_EQ(xchg_hl(0x1234), 0x3412);
  std::uint8_t word[2];
  // The second argument is stored first, so the bytes in memory are 0xCD, 0xAB.
  char_to_int(0xAB, 0xCD, word);
  EXPECT_EQ(word[0], 0xCD);
  EXPECT_EQ(word[1], 0xAB);
  std::uint8_t h = 0, l = 0;
  int_to_char(0xBEEF, &h, &l);
  EXPECT_EQ(h, 0xBE);
  EXPECT_EQ(l, 0xEF);
}

class VideoAndTime : public MachineTest {};

TEST_F(VideoAndTime, ModeAndDisplay) {
  set_mode(0x113);  // the low byte is the mode
  EXPECT_EQ(machine().video_mode(), 0x13);
  set_monitor(1);
  EXPECT_FALSE(machine().display_on());
  set_monitor(0);
  EXPECT_TRUE(machine().display_on());
  set_mode(3);
  EXPECT_EQ(machine().video_mode(), 3);
}

TEST_F(VideoAndTime, DelayProgramWaitsMachineTime) {
  const pc::MachineTime start = now();
  delay_program(0);
  EXPECT_EQ(now(), start);
  delay_program(250);
  const pc::MachineTime took = now() - start;
  EXPECT_GE(took, pc::MachineTime::from_ms(250));
  EXPECT_LE(took, pc::MachineTime::from_ms(251));
  // The start is not taken anew, so both delays add up to at least 65785 ms.
  delay_program(65535);
  EXPECT_GE(now() - start, pc::MachineTime::from_ms(250 + 65535));
}

TEST(ClipWindow, SetClipWindowPairsTheCorners) {
  set_clip_window(10, 20, 30, 40);
  EXPECT_EQ(_min_x, 10);
  EXPECT_EQ(_min_y, 20);
  EXPECT_EQ(_max_x, 30);
  EXPECT_EQ(_max_y, 40);
  // The clip window is global, so the full 320 x 200 screen is set again for whatever runs next.
  set_clip_window(0, 0, 319, 199);
}

}  // namespace
