// The FLI viewer binary on the virtual host: it loops until a key, takes timed shots, and says
// why a file cannot be played.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fli_file.h"

namespace fs = std::filesystem;

namespace {

// Runs the real program through the shell in a temporary directory of its own for each test, and
// judges it by its exit status, its standard output and the files it leaves.
class FliViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(RC_BINARY_DIR) / "riddle-castle-fli";
    ASSERT_TRUE(fs::exists(binary_)) << "no " << binary_;
    std::string pattern = (fs::temp_directory_path() / "rc-fli-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string.
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    // The directory is still empty when SetUp stopped at the missing binary; there is nothing to
    // remove then.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void write(const std::string& name, const fli_file::Bytes& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  int run(const std::string& args) {
    // The directory is changed first, so file names in the arguments, the shots and both output
    // files all resolve inside it.
    const std::string command =
        "cd " + dir_.string() + " && " + binary_.string() + " " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    std::ifstream in(dir_ / "out");
    std::stringstream s;
    s << in.rdbuf();
    out_ = s.str();
    // -1 lies outside the range of exit statuses, so it cannot match an expected one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path binary_, dir_;
  std::string out_;
};

TEST_F(FliViewerTest, LoopsUntilAKeyAndTakesTimedShots) {
  using namespace fli_file;
  Bytes red(64000, 4), blue(64000, 1);
  write("anim.fli",
        file({frame({{brun, brun_chunk(red.data())}}), frame({{brun, brun_chunk(blue.data())}})},
             -1, 10));
  // A pass lasts 300 ms, so the shot at 2000 falls in the seventh pass, and the key ends the loop
  // 500 ms later.
  std::ofstream(dir_ / "script.txt") << "at 100 shot first\nat 2000 shot later\nat 2500 key Esc\n";
  ASSERT_EQ(run("anim.fli --script script.txt --shots . --limit 10"), 0) << out_;
  EXPECT_TRUE(fs::exists(dir_ / "first.png"));
  // A single pass of two frames of 150 ms would have ended long before.
  EXPECT_TRUE(fs::exists(dir_ / "later.png"));
}

TEST_F(FliViewerTest, FilesThatCannotBePlayedAreNamedWithTheirStatus) {
  write("bad.fli", fli_file::file({}, 1, 0, 0x1234));
  EXPECT_EQ(run("missing.fli --limit 5"), 1);
  EXPECT_NE(out_.find("cannot be opened"), std::string::npos) << out_;
  EXPECT_EQ(run("bad.fli --limit 5"), 2);
  EXPECT_NE(out_.find("not an FLI animation"), std::string::npos) << out_;
  // No file name at all shares status 2 with a file of the wrong format; only a file that cannot
  // be opened gives 1.
  EXPECT_EQ(run(""), 2);
}

TEST_F(FliViewerTest, WithoutALimitOnThisHostOnePassIsPlayed) {
  using namespace fli_file;
  Bytes red(64000, 4);
  write("anim.fli", file({frame({{brun, brun_chunk(red.data())}})}, -1, 10));
  std::ofstream(dir_ / "script.txt") << "at 100 shot first\n";
  // Nothing would press a key: a loop would never end.
  EXPECT_EQ(run("anim.fli --script script.txt --shots ."), 0) << out_;
  // The shot at 100 falls within the only frame's 150 ms.
  EXPECT_TRUE(fs::exists(dir_ / "first.png"));
}

TEST_F(FliViewerTest, HelpIsTheViewersOwnOnStandardOutputWhereverItIsAsked) {
  // No anim.fli is written here, so help has to be answered before the file is needed.
  for (const char* args : {"--help", "-h", "anim.fli --help", "anim.fli --limit 5 -h"}) {
    EXPECT_EQ(run(args), 0) << args;
    // Searching backwards from position 0 can match only at the very start, so the usage line must
    // come first in the output.
    EXPECT_EQ(out_.rfind("usage: riddle-castle-fli FILE", 0), 0u) << args << ": " << out_;
  }
}

}  // namespace
