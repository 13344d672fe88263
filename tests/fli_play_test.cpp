// Playing FLI files: frames drawn exactly, the hooks and their order, looping, the frame delay,
// and the results of files that cannot be played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/fli.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/files.h"
#include "tests/support/fli_file.h"
#include "tests/support/screen_test.h"

namespace {

using namespace tessera;
using namespace fli_file;

// What the hooks saw, in order.
struct Seen {
  std::vector<std::string> calls;
  std::vector<Bytes> pages;  // the current page after each frame
  // Machine time in microseconds at each call of the first hook; the differences between
  // neighbours are the gaps that the delay test measures.
  std::vector<std::uint64_t> first_us;
  std::vector<std::uint8_t> stop_answers;  // answers of the stop hook, then 0
  // Calls of the stop hook so far, and so the index of its next answer.
  std::size_t stops = 0;
  int handle = -1;
};
// The hooks take no arguments, so they reach the running test's record through this pointer. It is
// null outside a test, and a hook called then would dereference null.
Seen* seen = nullptr;

void on_first() {
  seen->calls.push_back("first");
  seen->first_us.push_back(pc::Machine::current()->now().us());
  seen->handle = _file_handle;
}
// Copies the page's bytes at the moment of the call, since later frames draw over the same memory.
void on_second() {
  seen->calls.push_back("second");
  const std::uint8_t* p = page_pointer(_page_number);
  seen->pages.emplace_back(p, p + kPageBytes);
}
// Answers run out into 0, so {0, 1} gives 0, 1, 0, 0 and so on. A list without a nonzero answer
// would let a looping play go on for good.
std::uint8_t on_stop() {
  seen->calls.push_back("stop");
  const std::size_t i = seen->stops++;
  return i < seen->stop_answers.size() ? seen->stop_answers[i] : 0;
}

class FliPlayTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    seen = &seen_;
    _first = on_first;
    _second = on_second;
    _stop = nullptr;
  }
  // The hooks are cleared before `seen`, because they dereference it without a check.
  void TearDown() override {
    _first = _second = nullptr;
    _stop = nullptr;
    seen = nullptr;
    close_page();
    ScreenTest::TearDown();
  }
  std::uint8_t play(const Bytes& bytes, char mode = 0) {
    write_file("anim.fli", std::string(bytes.begin(), bytes.end()));
    return fli_play("anim.fli", mode);
  }
  Seen seen_;
};

// The seed changes only columns 0 to 159; the rest depends on the row alone. With seed 3, row 10
// is 150 pixels of 13, then 29, 36, 43 and so on in steps of 7 (150 * 7 + 3 = 1053, which is 29 in
// a byte), then 160 pixels of 190.
Bytes pattern(int seed) {
  Bytes p(kPageBytes);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::size_t x = i % 320, y = i / 320;
    // Long runs with short literal stretches between them.
    p[i] = static_cast<std::uint8_t>(x < 150 ? y + seed : x < 160 ? x * 7 + seed : 200 - y);
  }
  return p;
}

// Ten frames of zero chunks.
Bytes empty_frames(int n, std::uint16_t speed = 0) {
  return file(std::vector<Bytes>(static_cast<std::size_t>(n), frame({})), n, speed);
}

TEST_F(FliPlayTest, FramesOfEveryChunkKindAreDrawnExactly) {
  const Bytes first = pattern(3), copied = pattern(90);
  // The expected second frame is worked out by hand from the first: pixels that no packet names
  // must keep their old values.
  Bytes delta = first;
  // Row 10: skip 5, copy 3; skip 2, run of 4. Row 11: no packets. Row 12: a run of 2.
  const std::vector<std::vector<LcPacket>> lines = {
      {{5, 3, {1, 2, 3}}, {2, -4, {9}}}, {}, {{0, -2, {77}}}};
  std::copy_n(Bytes{1, 2, 3}.begin(), 3, delta.begin() + 10 * 320 + 5);
  // Column 10 follows from the packets: skip 5 and copy 3 end at column 8, and the next skip of 2
  // counts from there.
  std::fill_n(delta.begin() + 10 * 320 + 10, 4, 9);
  std::fill_n(delta.begin() + 12 * 320, 2, 77);

  const Bytes anim = file({
      frame({{colour, colour_chunk({colour_packet(16, {{1, 2, 3}, {4, 5, 6}})})},
             {brun, brun_chunk(first.data())}}),
      frame({{lc, lc_chunk(10, lines)}}),
      frame({{copy, copied}}),
      frame({{black, {}}}),
  });
  // The page starts with other contents, so the first frame has to write the pixels it is compared
  // on.
  fill_page(0x33);
  ASSERT_EQ(play(anim), kFliDone);
  ASSERT_EQ(seen_.pages.size(), 4u);
  EXPECT_EQ(seen_.pages[0], first);
  EXPECT_EQ(seen_.pages[1], delta);
  EXPECT_EQ(seen_.pages[2], copied);
  EXPECT_EQ(seen_.pages[3], Bytes(kPageBytes, 0));
  EXPECT_EQ(_frames, 4);
  // Three DAC components per colour: colour 16 starts at 16 * 3 = 48, and two colours take 48 to
  // 53.
  EXPECT_EQ(std::vector<int>(dac() + 48, dac() + 54), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(FliPlayTest, RunLengthLinesWithoutPacketCountsFillTheirRows) {
  const Bytes picture = pattern(11);
  ASSERT_EQ(play(file({frame({{brun, brun_chunk(picture.data(), false)}})})), kFliDone);
  ASSERT_EQ(seen_.pages.size(), 1u);
  EXPECT_EQ(seen_.pages[0], picture);
}

TEST_F(FliPlayTest, HooksAreCalledInOrderAroundEveryFrame) {
  _stop = on_stop;
  // The answer 1 comes after the second of three frames, so the third must reach no hook.
  seen_.stop_answers = {0, 1};
  ASSERT_EQ(play(empty_frames(3)), kFliDone);
  EXPECT_EQ(seen_.calls,
            (std::vector<std::string>{"first", "second", "stop", "first", "second", "stop"}));
}

TEST_F(FliPlayTest, APassEndsThePlayWithoutAStopHookAndTheLoopWhenItSaysStop) {
  struct Case {
    bool hook;
    int says_stop_at;  // the call of the stop hook that returns 1
    std::size_t drawn;
    std::uint16_t frames_after;
  };
  // Without a hook the counter stays at 10 after the pass. A stop on the tenth frame leaves it at
  // 0, already wrapped for the next pass, while a stop on the fourth leaves 4.
  for (const Case c : {Case{false, 0, 10, 10}, Case{true, 10, 10, 0}, Case{true, 4, 4, 4}}) {
    // Also sets `stops` back to 0, so that each case reads its answers from the start.
    seen_ = {};
    _stop = c.hook ? on_stop : nullptr;
    seen_.stop_answers = std::vector<std::uint8_t>(static_cast<std::size_t>(c.says_stop_at), 0);
    // Only the hooked cases have a last element to set; for the case without a hook the list is
    // empty.
    if (c.hook) seen_.stop_answers.back() = 1;
    ASSERT_EQ(play(empty_frames(10)), kFliDone);
    EXPECT_EQ(seen_.pages.size(), c.drawn) << c.hook << " " << c.says_stop_at;
    EXPECT_EQ(_frames, c.frames_after) << c.hook << " " << c.says_stop_at;
  }
}

TEST_F(FliPlayTest, AStopHookMakesTheAnimationLoopFromTheFirstFrame) {
  _stop = on_stop;
  seen_.stop_answers = std::vector<std::uint8_t>(6, 0);
  seen_.stop_answers.push_back(1);
  // Three frames that each draw a picture of their own; a fourth after them is never read.
  std::vector<Bytes> pictures = {pattern(1), pattern(2), pattern(3), pattern(4)};
  std::vector<Bytes> frames;
  for (const Bytes& p : pictures) frames.push_back(frame({{copy, p}}));
  // The count given is 3 although four frames follow, so the loop has to turn at the count and not
  // at the end of the file.
  ASSERT_EQ(play(file(frames, 3)), kFliDone);
  ASSERT_EQ(seen_.pages.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(seen_.pages[i], pictures[i % 3]) << i;
  // The counter is the place within a pass, not the total: seven frames are two passes of three
  // and one more.
  EXPECT_EQ(_frames, 1);
}

TEST_F(FliPlayTest, ModeNWaitsTheFrameDelayInMachineTime) {
  struct Case {
    char mode;
    std::uint16_t speed;
    std::uint64_t gap_us;
  };
  // A speed unit is 15 ms: 5 gives 75000 us. Speed 5000 gives 75000 ms, more than 16 bits hold, so
  // a delay kept in a 16-bit count of milliseconds would fail here. 'N' shows that the mode is
  // case-sensitive.
  for (const Case c : {Case{'n', 5, 75000}, Case{'n', 0, 0}, Case{'x', 5, 0}, Case{'N', 5, 0},
                       Case{'n', 5000, 75000000}}) {
    seen_ = {};
    ASSERT_EQ(play(empty_frames(3, c.speed), c.mode), kFliDone);
    ASSERT_EQ(seen_.first_us.size(), 3u);
    // The timer's ticks during the wait cost a few microseconds of their own.
    for (std::size_t i = 1; i < 3; ++i) {
      const std::uint64_t gap = seen_.first_us[i] - seen_.first_us[i - 1];
      EXPECT_GE(gap, c.gap_us) << c.mode << " speed " << c.speed;
      EXPECT_LT(gap, c.gap_us + 100) << c.mode << " speed " << c.speed;
    }
  }
}

TEST_F(FliPlayTest, ResultsOfFilesThatCannotBePlayed) {
  const Bytes picture = pattern(5);
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint8_t result;
    std::size_t frames_drawn;
  };
  // A frame counts as drawn only when the second hook runs. "type 4" therefore expects 0 although
  // its first chunk reaches the page, and "frames missing" expects 1, as the absent second frame
  // fails after the first is complete.
  const Case cases[] = {
      {"file magic", file({frame({{brun, brun_chunk(picture.data())}})}, -1, 0, 0xAF12), kFliNotFli,
       0},
      {"empty file", {}, kFliNotFli, 0},
      {"frame magic", file({frame({}), frame({}, 0xF1FB)}), kFliBadFrame, 1},
      {"type 4", file({frame({{brun, brun_chunk(picture.data())}, {4, {0, 0}}})}), kFliBadFrame, 0},
      {"type 7", file({frame({{7, {0, 0}}})}), kFliBadFrame, 0},
      {"type 14", file({frame({{14, {}}})}), kFliBadFrame, 0},
      {"frames missing", file({frame({})}, 2), kFliBadFrame, 1},
  };
  for (const Case& c : cases) {
    seen_ = {};
    fill_page(0x44);
    EXPECT_EQ(play(c.bytes), c.result) << c.what;
    EXPECT_EQ(seen_.pages.size(), c.frames_drawn) << c.what;
    // The chunks before the bad one are drawn; a refused file draws nothing.
    if (std::string(c.what) == "type 4") {
      // The picture's first pixel is 5, so it cannot be mistaken for the 0x44 fill.
      EXPECT_EQ(page()[0], picture[0]);
    }
    if (c.result == kFliNotFli) {
      EXPECT_EQ(page()[0], 0x44) << c.what;
    }
    EXPECT_EQ(_file_handle, -1) << c.what;
  }
  EXPECT_EQ(fli_play("missing.fli", 0), kFliNoFile);
}

TEST_F(FliPlayTest, TheFileIsClosedOnEveryReturn) {
  const Bytes good = empty_frames(1), bad = file({frame({}, 0)});
  for (const Bytes* bytes : {&good, &bad}) {
    ASSERT_NE(play(*bytes), kFliNoFile);
    // The handle that the player used is free again.
    const int again = pc::raw_open("anim.fli");
    // A handle still open could not be given out again, so getting the same number shows that the
    // player closed it.
    EXPECT_EQ(again, seen_.handle);
    pc::raw_close(again);
  }
}

TEST_F(FliPlayTest, AnOffScreenPageIsDrawnAndOnlyColoursShowAtOnce) {
  ASSERT_EQ(init_page(1), 0);
  _page_number = 1;
  fill_page(0x21);
  const Bytes picture = pattern(8);
  ASSERT_EQ(play(file({frame({{colour, colour_chunk({colour_packet(200, {{7, 8, 9}})})},
                              {brun, brun_chunk(picture.data())}})})),
            kFliDone);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), page_pointer(1)));
  // The visible page keeps its fill, so the picture went to page 1 alone.
  EXPECT_TRUE(std::all_of(page(), page() + kPageBytes, [](std::uint8_t b) { return b == 0x21; }));
  EXPECT_EQ(std::vector<int>(dac() + 600, dac() + 603), (std::vector<int>{7, 8, 9}));
}

}  // namespace
