/*
 * Checks the riddle format from source text to built data. parse_riddles turns UTF-8 source into
 * Riddle records whose text is Johab, riddle_file writes those records out as the bytes of
 * pass.dat, and lay_out_question and question_lines settle where a question breaks on screen. The
 * first two tests use the real riddle source, the others short sources or words held in the code.
 * A refused source gives false and an error string, which the tests search for the expected
 * reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/support/scratch.h"
#include "tools/core/johab.h"
#include "tools/core/riddles.h"

namespace tools {
namespace {

// A failed conversion is recorded as a test failure but does not stop the caller, because ASSERT
// cannot be used in a function that returns a value.
std::string johab(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_johab(utf8, out)) << utf8;
  return out;
}

// Negative counts switch off the check on how many riddles each section holds, so a test can parse
// a single one. The first number is for monsters, the second for the wizard.
constexpr RiddleRules kAnyCount{-1, -1};

TEST(Riddles, TheGamesRiddlesAreAccepted) {
  const std::string source = scratch::read(std::string(RC_SOURCE_DIR) + "/assets/riddles.txt");
  std::vector<Riddle> riddles;
  std::string error;
  ASSERT_TRUE(parse_riddles(source, "riddles.txt", RiddleRules{}, riddles, error)) << error;
  ASSERT_EQ(riddles.size(), 45u);
  // Indexed by the right answer itself, 1 to 4, so slot 0 stays unused. The parser refuses any
  // other digit, which keeps the index in range.
  int right[5] = {};
  for (const Riddle& r : riddles) {
    ++right[r.right];
    EXPECT_LE(question_lines(r.question).size(), 2u) << r.line;
  }
  // Four times 9 is 36 of the 45 riddles; the other nine may fall on any number.
  for (int n = 1; n <= 4; ++n) EXPECT_GE(right[n], 9) << "right answer " << n;
  // No long runs of the same right number for a player to guess from.
  int run = 1;
  for (std::size_t i = 1; i < riddles.size(); ++i) {
    // Two equal answers in a row make a run of 2 and pass; a third makes 3 and fails.
    run = riddles[i].right == riddles[i - 1].right ? run + 1 : 1;
    EXPECT_LT(run, 3) << "riddle " << i + 1;
  }
}

TEST(Riddles, TheBuiltRiddleFileHoldsThem) {
  const std::string built = scratch::read(std::string(RC_BINARY_DIR) + "/data/pass.dat");
  // An empty read ends the test here, so a missing build step is not reported as a difference in
  // content.
  ASSERT_FALSE(built.empty()) << "pass.dat is not built";
  std::vector<Riddle> riddles;
  std::string error;
  ASSERT_TRUE(parse_riddles(scratch::read(std::string(RC_SOURCE_DIR) + "/assets/riddles.txt"),
                            "riddles.txt", RiddleRules{}, riddles, error))
      << error;
  EXPECT_EQ(built, riddle_file(riddles));
  // 45 riddles of two lines each, the question and then the answers.
  EXPECT_EQ(std::count(built.begin(), built.end(), '\n'), 90);
  EXPECT_EQ(built.find('\r'), std::string::npos);
}

TEST(Riddles, FileLayoutIsQuestionThenCommaTerminatedAnswersAndDigit) {
  std::vector<Riddle> riddles;
  std::string error;
  ASSERT_TRUE(
      parse_riddles("[monsters]\n물은?\n가 | 나 | 다 | 라 | 3\n", "t", kAnyCount, riddles, error))
      << error;
  // The last answer has its comma too, and the digit follows it directly: the second line reads
  // 가,나,다,라,3.
  EXPECT_EQ(riddle_file(riddles), johab("물은?") + "\n" + johab("가,나,다,라,") + "3\n");
}

TEST(Riddles, QuestionLinesFollowTheWritersUnitCount) {
  // 16 syllables fill one line exactly; the 17th starts a second one.
  const std::string sixteen = johab("가나다라마바사아자차카타파하가나");
  // A syllable is two units, so sixteen make the 32 units of one line.
  EXPECT_EQ(question_lines(sixteen).size(), 1u);
  EXPECT_EQ(question_lines(sixteen + johab("다")).size(), 2u);
  // A space counts as much as a syllable.
  EXPECT_EQ(question_lines(johab("가나다라마바사아자차카타파하가 ")).size(), 1u);
  // Fifteen syllables and the space already fill the 32 units, so the last syllable wraps.
  EXPECT_EQ(question_lines(johab("가나다라마바사아자차카타파하가 나")).size(), 2u);
}

TEST(Riddles, LayoutBreaksBetweenWords) {
  std::vector<std::string> words;
  for (const char* w : {"다리는", "넷인데", "한", "걸음도", "걷지", "못하는", "것은?"})
    words.push_back(johab(w));
  // The words carry no spaces of their own; lay_out_question adds them and chooses the break.
  const auto lines = question_lines(lay_out_question(words));
  ASSERT_EQ(lines.size(), 2u);
  std::string first, second;
  ASSERT_TRUE(johab_to_utf8(lines[0], first));
  ASSERT_TRUE(johab_to_utf8(lines[1], second));
  // Twelve syllables and four spaces, at two units each, make 32. The next word therefore has to
  // start the second line.
  EXPECT_EQ(first, "다리는 넷인데 한 걸음도 걷지");  // exactly 32 units
  EXPECT_EQ(second, "못하는 것은?");
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The message is a fragment that the error must contain.
struct BadRiddle {
  const char* name;
  const char* source;
  const char* message;
};
// The case's name in the test's listing, in place of its bytes.
void PrintTo(const BadRiddle& r, std::ostream* os) {
  *os << r.name;
}

class RefusedRiddle : public ::testing::TestWithParam<BadRiddle> {};

TEST_P(RefusedRiddle, IsReportedWithItsLine) {
  std::vector<Riddle> riddles;
  std::string error;
  // With kAnyCount a single riddle is enough, so the refusal comes from the flaw in the source and
  // not from the count.
  EXPECT_FALSE(parse_riddles(GetParam().source, "bad.txt", kAnyCount, riddles, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // Searching backwards from position 0 can match only at the very start of the error.
  EXPECT_EQ(error.rfind("bad.txt:", 0), 0u) << error;
}

// Syllables are 16 pixels wide and Latin letters 8: six syllables make 96, one syllable and ten
// letters also 96, eleven syllables 176. The fourth answer is refused by bytes instead, 20
// syllables of two bytes being 40. In the three-line question only three groups fit a line,
// 4+1+4+1+4 = 14 of 16 places. In the case that ends inside a syllable, the A takes one unit and
// fifteen syllables thirty, so the next syllable would straddle unit 32.
INSTANTIATE_TEST_SUITE_P(
    Rules, RefusedRiddle,
    ::testing::Values(
        BadRiddle{"FirstColumnTooWide", "[monsters]\n물?\n가나다라마바 | 나 | 다 | 라 | 1\n",
                  "bad.txt:3: answer 1 is 96 pixels wide (at most 90)"},
        BadRiddle{"ThirdColumnTooWide", "[monsters]\n물?\n가 | 나 | 다ABCDEFGHIJ | 라 | 1\n",
                  "answer 3 is 96 pixels wide (at most 90)"},
        BadRiddle{"SecondColumnPastTheEdge",
                  "[monsters]\n물?\n가 | 가나다라마바사아자차카 | 다 | 라 | 1\n",
                  "answer 2 is 176 pixels wide (at most 160)"},
        BadRiddle{"AnswerOver39Bytes",
                  "[monsters]\n물?\n가 | 나 | 다 | 가나다라마바사아자차카타파하가나다라마바 | 2\n",
                  "answer 4 takes 40 bytes (at most 39)"},
        BadRiddle{"CommaInAnswer", "[monsters]\n물?\n가 | 나,다 | 다 | 라 | 1\n",
                  "answer 2 holds a comma"},
        BadRiddle{"EmptyAnswer", "[monsters]\n물?\n가 |  | 다 | 라 | 1\n", "answer 2 is empty"},
        BadRiddle{"ThreeScreenLines",
                  "[monsters]\n가나다라 마바사아 자차카타 파하가나 다라마바 사아자차 카타파하 "
                  "가나다라 마바\n가 | 나 | 다 | 라 | 1\n",
                  "bad.txt:2: the question takes 3 screen lines"},
        BadRiddle{"LineEndsInsideSyllable",
                  "[monsters]\nA가나다라마바사아자차카타파하가나다라\n가 | 나 | 다 | 라 | 1\n",
                  "ends inside a syllable"},
        BadRiddle{"CharacterWithoutGlyph", "[monsters]\n물은 漢字?\n가 | 나 | 다 | 라 | 1\n",
                  "the fonts cannot draw (U+6F22)"},
        BadRiddle{"ThreeAnswers", "[monsters]\n물?\n가 | 나 | 다 | 1\n", "four answers"},
        BadRiddle{"RightNumberFive", "[monsters]\n물?\n가 | 나 | 다 | 라 | 5\n",
                  "one digit from 1 to 4"},
        BadRiddle{"RightNumberMissing", "[monsters]\n물?\n가 | 나 | 다 | 라 | \n",
                  "one digit from 1 to 4"},
        BadRiddle{"QuestionWithoutAnswers", "[monsters]\n물?\n", "bad.txt:2: a question without"},
        BadRiddle{"RiddleBeforeSection", "물?\n가 | 나 | 다 | 라 | 1\n", "before the [monsters]"},
        BadRiddle{"WizardFirst", "[wizard]\n물?\n가 | 나 | 다 | 라 | 1\n", "unexpected section"},
        BadRiddle{"NotUtf8", "[monsters]\n\xff\xfe?\n가 | 나 | 다 | 라 | 1\n", "not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Riddles, CountsOfTheTwoSectionsAreChecked) {
  std::string one = "[monsters]\n물?\n가 | 나 | 다 | 라 | 1\n";
  std::vector<Riddle> riddles;
  std::string error;
  EXPECT_FALSE(parse_riddles(one, "t", RiddleRules{2, 0}, riddles, error));
  EXPECT_NE(error.find("1 monster riddles (the game poses 2)"), std::string::npos) << error;
  // The monster count is now met, so the wizard count is the one reported.
  EXPECT_FALSE(parse_riddles(one, "t", RiddleRules{1, 1}, riddles, error));
  EXPECT_NE(error.find("0 wizard riddles"), std::string::npos) << error;
  EXPECT_TRUE(parse_riddles(one + "[wizard]\n불?\n가 | 나 | 다 | 라 | 4\n", "t", RiddleRules{1, 1},
                            riddles, error))
      << error;
}

TEST(Riddles, CommentsBlankLinesAndCarriageReturnsAreSkipped) {
  std::vector<Riddle> riddles;
  std::string error;
  // The blank line between question and answers must not end the riddle.
  ASSERT_TRUE(parse_riddles("# note\r\n\r\n[monsters]\r\n물?\r\n\r\n가 | 나 | 다 | 라 | 2\r\n", "t",
                            kAnyCount, riddles, error))
      << error;
  ASSERT_EQ(riddles.size(), 1u);
  EXPECT_EQ(riddles[0].right, 2);
  // Exact equality also shows that no carriage return is left on the question.
  EXPECT_EQ(riddles[0].question, johab("물?"));
}

}  // namespace
}  // namespace tools
