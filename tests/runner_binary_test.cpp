// The runner binary end to end, on the real game's start-up and quit paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

class RunnerBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(RC_BINARY_DIR) / "riddle-castle-headless";
    if (!fs::exists(binary_)) GTEST_SKIP() << "no " << binary_;
    fs::create_directory(dir_ / "data");
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs the binary with the arguments; its outputs land in out and err.
  int run(const std::string& args) {
    const int status = scratch::run(binary_.string() + " " + args, dir_ / "out", dir_ / "err");
    out_ = scratch::read(dir_ / "out");
    err_ = scratch::read(dir_ / "err");
    return status;
  }
  // Runs the game on the data directory with the script and a trace.
  int play(const std::string& script) {
    write("script.txt", script);
    const std::string d = dir_.string();
    return run("--data " + d + "/data --script " + d + "/script.txt --trace " + d + "/trace.txt");
  }
  std::string trace() { return scratch::read(dir_ / "trace.txt"); }

  fs::path binary_;
  scratch::Dir dir_{"rc-binary"};
  std::string out_, err_;
};

TEST_F(RunnerBinaryTest, QuittingFromTheMenuPrintsTheNoticeAndExitsWithOne) {
  write("data/pass.dat", "");
  EXPECT_EQ(play("key 2\n"), 1) << err_;
  EXPECT_FALSE(out_.empty());
  const std::string t = trace();
  ASSERT_NE(t.find(" mode 0x13\n"), std::string::npos) << t;
  EXPECT_LT(t.find(" mode 0x13\n"), t.find(" mode 0x03\n")) << t;
  EXPECT_NE(t.find(" exit 1\n"), std::string::npos) << t;
  EXPECT_EQ(err_.substr(err_.rfind("game time: ")).back(), '\n');
}

TEST_F(RunnerBinaryTest, AMissingRiddleFileExitsWith255) {
  EXPECT_EQ(play("key 2\n"), 255);
  EXPECT_EQ(out_, "no!file not font!-pass.dat\n");
  const std::string t = trace();
  EXPECT_LT(t.find(" mode 0x13\n"), t.find(" mode 0x03\n")) << t;
}

TEST_F(RunnerBinaryTest, BadInputIsRefusedBeforeTheGameStarts) {
  EXPECT_EQ(play("key 2\nkey Return\n"), 2);
  EXPECT_NE(err_.find("line 2"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_EQ(trace(), "");
  const std::string d = dir_.string();
  EXPECT_EQ(run("--data " + d + "/missing"), 2);
  EXPECT_EQ(run("--script " + d + "/missing.txt"), 2);
}

}  // namespace
