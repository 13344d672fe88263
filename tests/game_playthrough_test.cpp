// The whole game on its built data under the headless runner: the intro story, every riddle
// answered from the built pass.dat, the wizard, the credits and the menu to the end of main;
// and the same road with a wrong answer at riddle 20.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRiddles = 45;  // 37 monsters, then 8 from the wizard

// The right answer of each riddle, as the game reads it: the byte after the answer line's
// fourth comma.
std::vector<int> right_answers(const std::string& riddle_file) {
  std::vector<int> out;
  std::istringstream in(riddle_file);
  std::string question, answers;
  while (std::getline(in, question) && std::getline(in, answers)) {
    std::size_t at = 0;
    for (int comma = 0; comma < 4 && at != std::string::npos; ++comma) {
      at = answers.find(',', at);
      if (at != std::string::npos) ++at;
    }
    out.push_back(at != std::string::npos && at < answers.size() ? answers[at] - '0' : 0);
  }
  return out;
}

// The keys that choose answer `answer` with the cursor starting at 1, and confirm it.
void choose(std::ostringstream& script, int answer) {
  for (int i = 1; i < answer; ++i) script << "key Right\n";
  script << "key Enter\n";
}

class Playthrough : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = std::getenv("RC_BINARY_DIR") ? std::getenv("RC_BINARY_DIR") : RC_BINARY_DIR;
    data_ = binary_ / "data";
    const std::string riddles = scratch::read(data_ / "pass.dat");
    ASSERT_FALSE(riddles.empty()) << "no riddle file at " << data_ / "pass.dat";
    right_ = right_answers(riddles);
    ASSERT_GE(right_.size(), static_cast<std::size_t>(kRiddles));
    for (int i = 0; i < kRiddles; ++i) {
      ASSERT_GE(right_[i], 1) << "riddle " << i + 1;
      ASSERT_LE(right_[i], 4) << "riddle " << i + 1;
    }
  }

  // Runs the game on the built data with the script; the exit status.
  int run(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script;
    return headless::run(binary_,
                         "--data " + data_.string() + " --script " +
                             (dir_ / "script.txt").string() + " --trace " +
                             (dir_ / "trace.txt").string(),
                         dir_ / "out.txt", dir_ / "err.txt");
  }
  std::string out() const { return scratch::read(dir_ / "out.txt"); }
  std::string err() const { return scratch::read(dir_ / "err.txt"); }
  std::vector<std::string> trace() const {
    std::vector<std::string> lines;
    std::istringstream in(scratch::read(dir_ / "trace.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // FM key-ons (register 0xB0 to 0xB8 with bit 5, or a drum bit of 0xBD) between two times.
  int fm_keys(std::uint64_t from_us, std::uint64_t to_us) const {
    int n = 0;
    for (const std::string& line : trace()) {
      std::istringstream in(line);
      std::uint64_t us = 0;
      std::string what;
      unsigned reg = 0, value = 0;
      if (!(in >> us >> what) || what != "fm" || us < from_us || us >= to_us) continue;
      in >> std::hex >> reg >> value;
      n += (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) || (reg == 0xBD && (value & 0x1F));
    }
    return n;
  }
  fs::path binary_, data_;
  scratch::Dir dir_{"rc-play"};
  std::vector<int> right_;
};

TEST_F(Playthrough, EveryAnswerRightPlaysToTheEndOfMainThroughStoryAndCredits) {
  std::ostringstream script;
  script << "key 1\n"       // the menu: the intro story with its music
         << "key Space\n"   // the menu after the story: the adventure
         << "key Space\n";  // the introduction on the first screen
  for (int i = 0; i < kRiddles; ++i) choose(script, right_[i]);
  script << "key Space\n";  // the menu after the credits: the hero walks on, main ends
  EXPECT_EQ(run(script.str()), 0) << err();
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err().find("waits for a key"), std::string::npos) << err();
  EXPECT_NE(err().find("game time: "), std::string::npos);

  // Both songs sound: the story's before the adventure's first screen, the credits' near the end.
  const std::vector<std::string> lines = trace();
  ASSERT_FALSE(lines.empty());
  const std::uint64_t end_us = std::stoull(lines.back());
  EXPECT_GT(fm_keys(0, end_us / 4), 100);
  EXPECT_GT(fm_keys(end_us * 3 / 4, end_us), 100);
  EXPECT_NE(lines.back().find("exit 0"), std::string::npos) << lines.back();
}

TEST_F(Playthrough, AWrongAnswerAtRiddleTwentyEndsWith255) {
  std::ostringstream script;
  script << "key Space\nkey Space\n";  // the adventure at once, the introduction
  for (int i = 0; i < 19; ++i) choose(script, right_[i]);
  choose(script, right_[19] % 4 + 1);
  script << "key Space\n";  // the final picture waits for a key
  EXPECT_EQ(run(script.str()), 255) << err();
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err().find("waits for a key"), std::string::npos) << err();
  const std::vector<std::string> lines = trace();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("exit 255"), std::string::npos) << lines.back();
  // No music on this road: the game plays it only in the story and the credits.
  EXPECT_EQ(fm_keys(0, std::stoull(lines.back()) + 1), 0);
}

}  // namespace
