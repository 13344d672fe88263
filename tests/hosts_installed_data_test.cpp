// Where an installed program finds its data: the current directory when it holds the data's
// marker file under the same case rule as the program's opens, else the installed data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/shared/installed_data.h"
#include "platform/files.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

class InstalledData : public ::testing::Test {
 protected:
  void SetUp() override {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // The data "installed" beside the test program.
    installed_ = fs::path(std::string(self, std::size_t(n))).parent_path() /
                 ("installed-data-" + std::to_string(getpid()));
    fs::create_directories(installed_);
    std::ofstream(installed_ / "pass.dat") << "riddles\n";
    start_ = fs::current_path();
    fs::current_path(here_.path());
  }
  void TearDown() override {
    fs::current_path(start_);
    fs::remove_all(installed_);
  }
  std::vector<std::string> args(std::vector<const char*> argv) {
    argv.insert(argv.begin(), "riddle-castle");
    std::string dir;
    const std::vector<const char*> out = pc::with_installed_data(
        int(argv.size()), argv.data(), "pass.dat", installed_.filename().c_str(), dir);
    return std::vector<std::string>(out.begin() + 1, out.end());
  }

  scratch::Dir here_{"rc-installed-data"};
  fs::path installed_, start_;
};

TEST_F(InstalledData, TheCurrentDirectoryCountsWhenItHoldsTheMarkerInAnyCase) {
  const std::string data =
      fs::path(fs::read_symlink("/proc/self/exe").parent_path() / installed_.filename()).string();
  EXPECT_EQ(args({}), (std::vector<std::string>{"--data", data})) << "nothing here";
  EXPECT_EQ(args({"--data", "mine"}), (std::vector<std::string>{"--data", "mine"}));

  fs::create_directory("pass.dat");  // a directory is not the game's data
  EXPECT_EQ(args({}), (std::vector<std::string>{"--data", data}));
  fs::remove("pass.dat");

  for (const char* name : {"pass.dat", "PASS.DAT", "Pass.Dat"}) {
    std::ofstream(name) << "riddles\n";
    EXPECT_TRUE(pc::file_exists("pass.dat")) << name;
    EXPECT_EQ(args({"--mute"}), (std::vector<std::string>{"--mute"})) << name << " is here";
    fs::remove(name);
  }
  EXPECT_FALSE(pc::file_exists("pass.dat"));
}

}  // namespace
