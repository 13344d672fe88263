// Every program's --help and --version on standard output with status 0, and an unknown option
// refused in one line with status 2, before anything else happens (no display, no data needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "riddle_castle_version.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* program;
  const char* usage_starts;  // the first words of its --help
};
// The case's name in the test's listing, in place of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.program;
}

const Case kPrograms[] = {
    {"riddle-castle", "usage: riddle-castle "},
    {"riddle-castle-headless", "usage: riddle-castle-headless "},
    {"riddle-castle-fli", "usage: riddle-castle-fli "},
    {"tessera", "usage: tessera "},
    {"render-mdi", "usage: render-mdi "},
};

class ProgramOptionsTest : public ::testing::TestWithParam<Case> {
 protected:
  int run(const std::string& args) {
    const fs::path binary = fs::path(RC_BINARY_DIR) / GetParam().program;
    if (!fs::exists(binary)) return -2;
    // No display: the options are answered before a window would be opened.
    const int status =
        scratch::run("env -u DISPLAY -u WAYLAND_DISPLAY " + binary.string() + " " + args,
                     dir_ / "out", dir_ / "err");
    out_ = scratch::read(dir_ / "out");
    err_ = scratch::read(dir_ / "err");
    return status;
  }

  scratch::Dir dir_{"rc-options"};
  std::string out_, err_;
};

TEST_P(ProgramOptionsTest, HelpVersionAndUnknownOptions) {
  const std::string program = GetParam().program;
  const int help = run("--help");
  if (help == -2) GTEST_SKIP() << "no " << program << " in this build";
  EXPECT_EQ(help, 0) << err_;
  EXPECT_EQ(out_.rfind(GetParam().usage_starts, 0), 0u) << out_;
  EXPECT_EQ(err_, "");

  EXPECT_EQ(run("--version"), 0) << err_;
  EXPECT_EQ(out_, program + " " + RIDDLE_CASTLE_VERSION + "\n");
  EXPECT_EQ(err_, "");

  EXPECT_EQ(run("--no-such-option"), 2);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
  EXPECT_EQ(err_.rfind(program + ": ", 0), 0u) << err_;
  EXPECT_NE(err_.find("--no-such-option"), std::string::npos) << err_;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptionsTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) {
                           std::string name = info.param.program;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
