// The runner binary refusing bad arguments and scripts before the game starts (its runs of the
// game's start-up and quit paths are in game_frame_test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

class RunnerBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(dir_ / "data"); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs the binary with the arguments; its outputs land in out and err.
  int run(const std::string& args) {
    const int status = headless::run(RC_BINARY_DIR, args, dir_ / "out", dir_ / "err");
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

  scratch::Dir dir_{"rc-binary"};
  std::string out_, err_;
};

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
