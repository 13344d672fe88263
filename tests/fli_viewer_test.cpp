// The FLI viewer binary on the virtual host: it loops until a key, takes timed shots, and says
// why a file cannot be played.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fli_file.h"

namespace fs = std::filesystem;

namespace {

// Checks the viewer from outside, as a separate process. Each test writes small animations and
// scripts into its own temporary directory and runs the binary there through the shell. It then
// judges the exit status, the captured output and the screenshots left behind. The captured output
// belongs to the latest run alone, so it has to be examined before the next one.
class FliViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(RC_BINARY_DIR) / "riddle-castle-fli";
    // A failure here leaves dir_ empty, and TearDown still runs; its check for an empty path
    // covers that case.
    ASSERT_TRUE(fs::exists(binary_)) << "no " << binary_;
    // mkdtemp overwrites the six X's in place, so the pattern must be a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "rc-fli-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void write(const std::string& name, const fli_file::Bytes& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  int run(const std::string& args, const std::string& environment = "") {
    // The cd lets arguments use bare file names and puts out and err in the test's directory. The
    // environment text stands directly before the binary, so it may be assignments or a whole env
    // command. Nothing is quoted: the shell splits args at spaces.
    const std::string command = "cd " + dir_.string() + " && " + environment + " " +
                                binary_.string() + " " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    out_ = read(dir_ / "out");
    err_ = read(dir_ / "err");
    // -1 can't be confused with an exit status, which is 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that can't be opened reads as an empty string.
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path binary_, dir_;
  std::string out_, err_;
};

TEST_F(FliViewerTest, LoopsUntilAKeyAndTakesTimedShots) {
  using namespace fli_file;
  Bytes red(64000, 4), blue(64000, 1);
  write("anim.fli",
        file({frame({{brun, brun_chunk(red.data())}}), frame({{brun, brun_chunk(blue.data())}})},
             -1, 10));
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the viewer starts. The shot at 2000 comes well after one 300 ms pass, so it needs the
  // loop; Esc then ends the run.
  std::ofstream(dir_ / "script.txt") << "at 100 shot first\nat 2000 shot later\nat 2500 key Esc\n";
  ASSERT_EQ(run("anim.fli --script script.txt --shots . --limit 10"), 0) << out_;
  EXPECT_TRUE(fs::exists(dir_ / "first.png"));
  // A single pass of two frames of 150 ms would have ended long before.
  EXPECT_TRUE(fs::exists(dir_ / "later.png"));
}

// Each failure its own status, and one line that names the file and why, before any machine runs.
TEST_F(FliViewerTest, FilesThatCannotBePlayedAreNamedWithTheReasonAndTheirOwnStatus) {
  using namespace fli_file;
  Bytes red(64000, 4);
  write("bad.fli", file({}, 1, 0, 0x1234));
  // Two bytes end before byte 4, where the FLI mark would stand.
  write("short.fli", {0x80, 0x00});
  // The first frame is good and the second holds a chunk of type 99, so the fault appears only
  // once playing has begun.
  write("bad-frame.fli",
        file({frame({{brun, brun_chunk(red.data())}}), frame({{99, {1, 2}}})}, -1, 10));
  fs::create_directory(dir_ / "folder.fli");
  // Arguments give bare names, but the messages are expected to show the full path.
  const std::string bad = (dir_ / "bad.fli").string();
  const std::string missing = (dir_ / "missing.fli").string();
  const struct {
    std::string args;
    int status;
    std::string message;  // the whole of standard error, "" for any
  } cases[] = {
      {"missing.fli --limit 5", 1,
       "riddle-castle-fli: " + missing + ": cannot be opened: No such file or directory\n"},
      {"folder.fli --limit 5", 1,
       "riddle-castle-fli: " + (dir_ / "folder.fli").string() +
           ": cannot be opened: it is a directory\n"},
      {"/dev/null --limit 5", 1,
       "riddle-castle-fli: /dev/null: cannot be opened: it is not a regular file\n"},
      {"bad.fli --limit 5", 3,
       "riddle-castle-fli: " + bad +
           ": not an FLI animation (no 0xAF11 at byte 4 of its header)\n"},
      {"short.fli --limit 1", 3, ""},
      {"/etc/passwd --limit 1", 3, ""},
      {"bad-frame.fli --limit 5", 4, ""},
      {"", 2, ""},
      {"--limit 5", 2, ""},
      {"bad.fli --frobnicate", 3, ""},  // the file is looked at first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args << ": " << err_;
    if (!c.message.empty()) {
      EXPECT_EQ(err_, c.message) << c.args;
    }
    // Only a bad frame is found by playing: the rest before the machine starts.
    if (c.status != 4) {
      EXPECT_EQ(err_.find("game time"), std::string::npos) << c.args << ": " << err_;
    }
  }
  // Run again because err_ now holds the output of the table's last case.
  run("bad-frame.fli --limit 5");
  EXPECT_NE(err_.find("bad-frame.fli: frame 2 is bad"), std::string::npos) << err_;
}

TEST_F(FliViewerTest, WithoutADisplayTheWindowSaysSoWithItsOwnStatusAndNoGamesRunner) {
  using namespace fli_file;
  Bytes red(64000, 4);
  write("anim.fli", file({frame({{brun, brun_chunk(red.data())}})}, -1, 10));
  // The runtime directory is pointed at a missing path as well, so that no Wayland socket is found
  // there by default.
  const std::string no_display =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
      "XDG_RUNTIME_DIR=/nonexistent";
  struct stat st;
  // With a graphics device present, a window might open without any display server, and the
  // expected failure would not occur.
  if (stat("/dev/dri", &st) == 0) GTEST_SKIP() << "a console to draw on";
  EXPECT_EQ(run("anim.fli", no_display), 5) << err_;
  EXPECT_NE(err_.find("riddle-castle-fli: no display"), std::string::npos) << err_;
  EXPECT_NE(err_.find("--limit"), std::string::npos) << err_;
  EXPECT_EQ(err_.find("headless"), std::string::npos) << err_;
  // A file that cannot be played says that first.
  EXPECT_EQ(run("missing.fli", no_display), 1) << err_;
}

// run() has no timeout, so a viewer that looped here would hang the test instead of failing it.
TEST_F(FliViewerTest, WithoutALimitOnThisHostOnePassIsPlayed) {
  using namespace fli_file;
  Bytes red(64000, 4);
  write("anim.fli", file({frame({{brun, brun_chunk(red.data())}})}, -1, 10));
  std::ofstream(dir_ / "script.txt") << "at 100 shot first\n";
  // Nothing would press a key: a loop would never end.
  EXPECT_EQ(run("anim.fli --script script.txt --shots ."), 0) << out_;
  EXPECT_TRUE(fs::exists(dir_ / "first.png"));
}

TEST_F(FliViewerTest, HelpIsTheViewersOwnOnStandardOutputWhereverItIsAsked) {
  // No anim.fli is written here, so help must be answered before the file is looked at, unlike an
  // unknown option.
  for (const char* args : {"--help", "-h", "anim.fli --help", "anim.fli --limit 5 -h"}) {
    EXPECT_EQ(run(args), 0) << args;
    EXPECT_EQ(out_.rfind("usage: riddle-castle-fli FILE", 0), 0u) << args << ": " << out_;
  }
}

}  // namespace
