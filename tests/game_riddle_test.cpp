// Riddles: the answer line, the question's screen lines, the hand cursor, both outcomes, the quit
// question, and riddle files of every odd shape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/riddle.h"
#include "lib/graph.h"
#include "lib/johab.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "tests/support/game_fixture_data.h"

namespace {

using namespace tessera;

constexpr std::uint8_t kBackground = 1;

class Riddle : public GameTest {
 protected:
  // Start-up as the game does it, with the riddle file given; the panel on page 2 and a clean
  // background on pages 0 and 1.
  void start(const std::string& riddle_text) {
    write_file("pass.dat", riddle_text);
    ASSERT_EQ(run(game::set), -1);
    _page_number = 2;
    load_picture("main2.gpg", 0);
    _page_number = 0;
    clear_screen(kBackground);
    copy_page(0, 1);
  }
  // As at program start again, for the next case of a table.
  void reset() {
    close_game();
    waits.clear();
    std::memset(game::ee, 0, sizeof game::ee);
    std::memset(game::ef, 0, sizeof game::ef);
    game::kb = game::b = 0;
  }
  void keys(const std::vector<std::string_view>& names) {
    for (auto name : names) GameTest::keys({name});
  }
  // Which of the four places shows the hand in a recorded screen; 0 for none.
  static int hand_at(const Wait& w) {
    const int xs[4] = {80, 170, 80, 170};
    const int ys[4] = {90, 90, 110, 110};
    int found = 0;
    for (int c = 0; c < 4; ++c) {
      if (w.at(xs[c] + 2, ys[c] + 2) == fixture::kHandColour) found = found == 0 ? c + 1 : -1;
    }
    return found;
  }
  // Whether every DAC entry shows colour 4 of the default palette, and the screen's first pixel.
  struct PaletteSample {
    bool red;
    std::uint8_t pixel;
  };
  void sample_palette(std::uint64_t ms) {
    at_ms(ms, [this, ms] {
      bool red = true;
      for (int i = 0; i < 256; ++i) red &= std::memcmp(dac() + 3 * i, default_palette + 12, 3) == 0;
      palette_samples.push_back({red, screen()[0]});
      sample_palette(ms + 10);
    });
  }
  std::vector<PaletteSample> palette_samples;

  int pattern2_count() const {
    int n = 0;
    const std::vector<Tone> t = tones();
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].hz == 300 && t[i + 2].hz == 230 && t[i + 2].us - t[i].us < 6000) ++n;
    }
    return n;
  }
};

TEST(Mid, CopiesFromTheOneBasedPositionAndEndsWithZero) {
  const struct {
    const char* source;
    std::int16_t position;
    std::int16_t length;
    const char* result;
  } cases[] = {
      {"abcdef", 1, 1, "a"},  {"abcdef", 3, 2, "cd"}, {"abcdef", 6, 1, "f"},
      {"abcdef", 5, 9, "ef"}, {"abcdef", 7, 1, ""},   {"abc", 20, 1, ""},
      {"abcdef", 0, 1, ""},   {"abcdef", 2, 0, ""},   {"abcdef", 2, -3, ""},
  };
  for (const auto& c : cases) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    game::mid(out, c.source, c.position, c.length);
    EXPECT_STREQ(out, c.result) << c.source << " " << c.position << " " << c.length;
  }
}

TEST_F(Riddle, TheDigitAfterTheFourthCommaIsTheRightAnswer) {
  const struct {
    const char* line;
    std::int16_t ok;
  } cases[] = {
      {"a,b,c,d,1", 1},  {"a,b,c,d,3", 3}, {"a,b,c,d,3 and more, 1", 3},
      {"a,b,c,d, 2", 0},  // not a digit: every choice wrong
      {"a,b,c,d,0", 0},  {"a,b,c,d,7", 7}, {"a,b,c,d,", 0},
      {"a,b,c", 0},  // fewer than four commas
      {"", 0},           {",,,,4", 4},     {"a,b,c,d,3\r", 3},
  };
  start("");
  for (const auto& c : cases) {
    std::strcpy(game::ef, c.line);
    std::strcat(game::ef, "\n");
    game::kb = game::b + 1;  // nothing due: the line stays
    if (c.ok == 1) {
      keys({"Enter"});
    } else {
      keys({"Enter", "Space"});  // and the key after the final picture
    }
    const int status = run(game::load_pass);
    EXPECT_EQ(game::ok, c.ok) << c.line;
    // Answer 1 is right; anything else ends the game.
    EXPECT_EQ(status, c.ok == 1 ? -1 : 255) << c.line;
  }
}

TEST_F(Riddle, AnswersAndTheRightNumberAreDrawn) {
  start("Q\nab,c,,defg,1\n");
  keys({"Enter"});
  ASSERT_EQ(run(game::pass), -1);
  ASSERT_EQ(waits.size(), 1u);
  const Wait& w = waits[0];
  // Solid glyphs in colour 15: the cells of each answer, and nothing after them.
  const struct {
    int x, y, cells;
  } answers[] = {{70, 90, 2}, {160, 90, 1}, {70, 110, 0}, {160, 110, 4}};
  for (const auto& a : answers) {
    for (int i = 0; i <= a.cells; ++i) {
      // Row 14 of the cell: below the hand, above the next line.
      EXPECT_EQ(w.at(a.x + 8 * i + 6, a.y + 14) == 15, i < a.cells)
          << a.x << "," << a.y << " " << i;
    }
  }
  EXPECT_EQ(w.at(1 + 3, 25 + 8), 4);      // "1" in dark red at (1, 25)
  EXPECT_NE(w.at(1 + 8 + 3, 25 + 8), 4);  // one digit only
}

// Ink widths, in pixels, of the question's screen lines at y = 50, 70, 90, ...
std::vector<int> line_widths(const std::uint8_t* screen) {
  std::vector<int> out;
  for (int y = 50 + 5; y < 200; y += 20) {
    int width = 0;
    for (int x = 40; x < 320; ++x) width += screen[y * 320 + x] == 88 + 5 ? 1 : 0;
    out.push_back(width);
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

TEST_F(Riddle, QuestionBreaksIntoScreenLinesByWidth) {
  const std::string a40(40, 'a');
  std::string syllables20;
  for (int i = 0; i < 20; ++i) syllables20 += JOHAB("가");
  std::string spaced;  // "가 " eight times: each pair four units
  for (int i = 0; i < 9; ++i) spaced += std::string(JOHAB("가")) + " ";
  const struct {
    std::string question;
    std::vector<int> widths;
  } cases[] = {
      {a40, {32 * 8, 8 * 8}},
      {syllables20, {16 * 16, 4 * 16}},
      // After one letter, the 16th syllable would end the line inside itself: it moves down.
      {"a" + syllables20, {8 + 15 * 16, 5 * 16}},
      // Spaces count two: eight syllables and eight spaces fill a line.
      {spaced, {8 * 16, 16}},
      {"ab\ncd", {16}},                    // the line break ends the question
      {std::string("ab") + "\x88", {16}},  // a syllable cut off by the end
      {"", {}},
  };
  start("");
  for (const auto& c : cases) {
    clear_screen(kBackground);
    std::memset(game::ee, 0, sizeof game::ee);
    std::memcpy(game::ee, c.question.data(), c.question.size());
    const std::uint64_t before = now_ms();
    game::spass();
    EXPECT_EQ(line_widths(screen()), c.widths) << c.question;
    int characters = 0;
    for (std::size_t i = 0; i < c.question.size() && c.question[i] != '\n'; ++i) {
      if (static_cast<unsigned char>(c.question[i]) >= 0x80) ++i;
      ++characters;
    }
    if (c.question == std::string("ab") + "\x88") characters = 2;
    // 40 ms a character, typed out.
    EXPECT_EQ(now_ms() - before, 40u * characters) << c.question;
  }
}

TEST_F(Riddle, ShadowLineOnePixelUpAndLeftInBlack) {
  start("");
  clear_screen(kBackground);
  std::strcpy(game::ee, "ab");
  game::spass();
  EXPECT_EQ(screen()[49 * 320 + 39], 0);
  EXPECT_EQ(screen()[50 * 320 + 40], 88);
  EXPECT_EQ(screen()[65 * 320 + 40], 103);
}

TEST_F(Riddle, CursorWrapsAndEveryRedrawSoundsPattern2) {
  const struct {
    std::vector<std::string_view> keys;
    std::vector<int> hands;  // where the hand is at each key wait
    char right;
  } cases[] = {
      {{"Left", "Enter"}, {1, 4}, '4'},
      {{"Right", "Right", "Right", "Right", "Enter"}, {1, 2, 3, 4, 1}, '1'},
      {{"Up", "Down", "a", "Space", "Enter"}, {1, 1, 1, 1, 1}, '1'},
      {{"Right", "Right", "Left", "Enter"}, {1, 2, 3, 2}, '2'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right);
    std::string text = "Q\na,b,c,d,";
    text += c.right;
    start(text + "\n");
    const int sounds = pattern2_count();
    keys(c.keys);
    ASSERT_EQ(run(game::pass), -1);
    ASSERT_EQ(waits.size(), c.hands.size());
    for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_EQ(hand_at(waits[i]), c.hands[i]) << i;
    EXPECT_EQ(pattern2_count() - sounds, static_cast<int>(c.keys.size()));
    reset();
  }
}

// The game takes the key's character when it has one: the keypad's 4 and 6 move the hand only
// with Num Lock off, as the cursor keys; with it on they are the digits 4 and 6.
TEST_F(Riddle, KeypadMovesTheHandOnlyWithNumLockOff) {
  const pc::Key keypad_4{0x4B}, keypad_6{0x4D}, num_lock{0x45};
  const struct {
    bool num_lock_on;
    std::vector<pc::Key> keys;
    std::vector<int> hands;
  } cases[] = {
      {true, {keypad_6, keypad_4, keypad_4, pc::keys::enter}, {1, 1, 1, 1}},
      {false, {keypad_6, keypad_6, keypad_4, pc::keys::enter}, {1, 2, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.num_lock_on);
    // The right answer is where the hand ends, so that the riddle is passed.
    start("Q\na,b,c,d," + std::to_string(c.hands.back()) + "\n");
    if (!c.num_lock_on) machine().type(num_lock);
    for (const pc::Key k : c.keys) {
      host().on_key_wait([this, k](pc::Machine& m) {
        waits.push_back({now_us(), std::vector<std::uint8_t>(screen(), screen() + 64000)});
        m.type(k);
        return true;
      });
    }
    ASSERT_EQ(run(game::pass), -1);
    ASSERT_EQ(waits.size(), c.hands.size());
    for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_EQ(hand_at(waits[i]), c.hands[i]) << i;
    reset();
  }
}

TEST_F(Riddle, RightAnswerShowsTheApprovalAndRestoresTheBackground) {
  start("Q\na,b,c,d,2\n");
  keys({"Right", "Enter"});
  const std::uint64_t before = now_ms();
  ASSERT_EQ(run(game::pass), -1);
  EXPECT_EQ(_page_number, 0);
  EXPECT_EQ(std::memcmp(screen(), page_pointer(1), kPageBytes), 0);
  EXPECT_EQ(page_pointer(3)[0], fixture::kOkColour);
  // 40 ms for "Q", pattern 2 twice, pattern 5, 1400 ms, pattern 1, 3000 ms.
  EXPECT_NEAR(static_cast<double>(now_ms() - before), 40 + 20 + 30 + 1400 + 400 + 3000, 3.0);
  EXPECT_EQ(game::kb, 1);
  EXPECT_TRUE(stdout_text().empty());
}

TEST_F(Riddle, WrongAnswerTurnsRedShowsTheEndAndExits255AfterAKey) {
  start("Q\na,b,c,d,2\n");
  keys({"Enter", "Space"});
  EXPECT_EQ(run(game::pass), 255);
  ASSERT_EQ(waits.size(), 2u);
  // The final picture, faded in from red, waits for the key.
  EXPECT_EQ(waits[1].at(0, 0), fixture::kEndColour);
  EXPECT_EQ(std::memcmp(dac(), default_palette, kPaletteBytes), 0);
  EXPECT_TRUE(stdout_text().empty());
  EXPECT_EQ(machine().video_mode(), 0x13);
  EXPECT_NE(game::fp, nullptr);  // nothing cleaned up
  // Pattern 5 for Enter and again for the wrong answer, 1400 ms apart.
  std::vector<std::uint64_t> fives;
  for (const Tone& t : tones()) {
    if (t.hz == 500 || t.hz == 540) fives.push_back(t.us);
  }
  ASSERT_EQ(fives.size(), 12u);
  EXPECT_NEAR(static_cast<double>(fives[6] - fives[5]), 1400000.0 + 5000.0, 100.0);
}

// Every 10 ms: the whole palette dark red (colour 4) while the riddle is still on the screen, for
// the 300 ms before the final picture.
TEST_F(Riddle, WrongAnswerFadesEveryColourToDarkRedBeforeTheFinalPicture) {
  start("Q\na,b,c,d,2\n");
  keys({"Enter", "Space"});
  sample_palette(now_ms());
  EXPECT_EQ(run(game::pass), 255);
  std::uint64_t red_ms = 0;
  for (const PaletteSample& s : palette_samples) {
    if (s.red && s.pixel != fixture::kEndColour) red_ms += 10;
  }
  EXPECT_NEAR(static_cast<double>(red_ms), 300.0, 20.0);
  EXPECT_EQ(std::memcmp(dac(), default_palette, kPaletteBytes), 0);
}

TEST_F(Riddle, EscThenNoReturnsToTheSameRiddleWithTheCursorWhereItWas) {
  start("Q\na,b,c,d,3\n");
  // reply_quit starts on "no": Enter answers it.
  keys({"Right", "Esc", "Enter", "Right", "Enter"});
  ASSERT_EQ(run(game::pass), -1);
  ASSERT_EQ(waits.size(), 5u);
  EXPECT_EQ(hand_at(waits[1]), 2);
  EXPECT_EQ(hand_at(waits[3]), 2);
  EXPECT_EQ(std::memcmp(waits[3].screen.data(), waits[1].screen.data(), kPageBytes), 0);
}

TEST_F(Riddle, EscYesThenAnyKeyInTheMenuGoesOnWithTheRiddle) {
  start("Q\na,b,c,d,1\n");
  keys({"Esc", "Left", "Enter", "Space", "Enter"});
  ASSERT_EQ(run(game::pass), -1);
  ASSERT_EQ(waits.size(), 5u);
  EXPECT_EQ(waits[3].at(0, 199), fixture::kMenuColour);
  EXPECT_EQ(hand_at(waits[4]), 1);
  EXPECT_EQ(game::kb, 1);
}

TEST_F(Riddle, IntroFromTheQuitMenuLeavesItsLastPictureAsTheBackground) {
  start("Q\na,b,c,d,1\n");
  keys({"Esc", "Left", "Enter", "1", "Space", "Enter"});
  ASSERT_EQ(run(game::pass), -1);
  EXPECT_EQ(page_pointer(1)[0], fixture::kOungColour);
  EXPECT_EQ(screen()[0], fixture::kOungColour);
  EXPECT_EQ(screen()[63999], fixture::kOungColour);
}

TEST_F(Riddle, OneRiddleReadPerPassedRiddle) {
  start("Q1\na,b,c,d,1\nQ2\na,b,c,d,2\n");
  keys({"Enter"});
  ASSERT_EQ(run(game::pass), -1);
  EXPECT_STREQ(game::ee, "Q1\n");
  ++game::b;
  keys({"Right", "Enter"});
  ASSERT_EQ(run(game::pass), -1);
  EXPECT_STREQ(game::ee, "Q2\n");
  EXPECT_EQ(game::kb, 2);
  EXPECT_EQ(game::ok, 2);
  // The file has run out: the last riddle is posed again.
  ++game::b;
  keys({"Right", "Enter"});
  ASSERT_EQ(run(game::pass), -1);
  EXPECT_STREQ(game::ee, "Q2\n");
  EXPECT_EQ(game::kb, 3);
}

TEST_F(Riddle, MalformedRiddleFilesKeepTheGameGoing) {
  const std::string long_line(300, 'x');
  std::string odd;  // lead bytes everywhere, one before a comma and one at the end of the line
  odd += "\x88\x88\x88\n";
  odd += "\x88,\x88\x61,,\x88,1\x88\n";
  const struct {
    const char* what;
    std::string text;
    std::int16_t ok;
  } cases[] = {
      {"empty file", "", 0},
      {"question only", "Q\n", 0},
      {"no line ends", "Q", 0},
      {"a line longer than 255 bytes", long_line + "\na,b,c,d,1\n", 0},
      {"the answer line longer than 255 bytes",
       "Q\n" + std::string(60, 'a') + "," + std::string(250, 'b') + ",c,d,1\n", 0},
      {"a long first answer", "Q\n" + std::string(60, 'a') + ",b,c,d,1\n", 1},
      {"odd bytes", odd, 1},
      {"no commas", "Q\nabc\n", 0},
      {"no digit", "Q\na,b,c,d,\n", 0},
      {"CR LF ends", "Q\r\na,b,c,d,1\r\n", 1},
      {"zero bytes", std::string("Q\0x\na,b\0,c,d,1\n", 15), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.text);
    keys({"Enter", "Space"});
    EXPECT_EQ(run(game::pass), c.ok == 1 ? -1 : 255);
    EXPECT_EQ(game::ok, c.ok);
    EXPECT_EQ(game::kb, 1);
    reset();
  }
}

}  // namespace
