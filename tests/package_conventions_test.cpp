// The public headers' conventions, as a library user's compiler meets them: every installed
// header compiles without a warning under -Wall -Wextra -Wpedantic with GCC and with clang;
// before C++20 each says so with its #error; the package's files ask for C++20.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// The installed headers, as paths under the source tree (written by cmake/install.cmake).
std::vector<std::string> installed_headers() {
  std::vector<std::string> headers;
  std::ifstream in(fs::path(RC_BINARY_DIR) / "package/installed_headers.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) headers.push_back(line);
  return headers;
}

class Conventions : public ::testing::Test {
 protected:
  scratch::Dir dir_{"conventions"};

  // The compiler's status on source, and its error output in `err`.
  int compile(const std::string& compiler, const std::string& flags, const std::string& source,
              std::string& err) {
    const fs::path file = dir_ / "user.cpp";
    std::ofstream(file) << source;
    const int status =
        scratch::run(compiler + " " + flags + " -fsyntax-only -I" RC_SOURCE_DIR " " + file.string(),
                     dir_ / "compile.out", dir_ / "compile.err");
    err = scratch::read(dir_ / "compile.err");
    return status;
  }

  // A user's compilers: both must be there, as the tree is built and tested with both.
  std::vector<std::string> compilers() {
    std::vector<std::string> found;
    for (const char* c : {"g++", "clang++"}) {
      if (scratch::run(std::string("command -v ") + c, dir_ / "which.out", dir_ / "which.err") == 0)
        found.push_back(c);
      else
        ADD_FAILURE() << c << " is not installed: scripts/bootstrap installs it";
    }
    return found;
  }
};

TEST_F(Conventions, EveryInstalledHeaderCompilesPedanticWithoutAWarning) {
  const std::vector<std::string> headers = installed_headers();
  ASSERT_GT(headers.size(), 20u);
  std::string all;
  for (const std::string& h : headers) all += "#include \"" + h + "\"\n";
  for (const std::string& compiler : compilers()) {
    std::string err;
    EXPECT_EQ(compile(compiler, "-std=c++20 -Wall -Wextra -Wpedantic -Werror", all, err), 0)
        << compiler << ":\n"
        << err;
  }
}

TEST_F(Conventions, EveryInstalledHeaderSaysItNeedsCxx20) {
  const std::vector<std::string> compilers_found = compilers();
  for (const std::string& h : installed_headers()) {
    for (const std::string& compiler : compilers_found) {
      std::string err;
      EXPECT_NE(compile(compiler, "-std=c++17", "#include \"" + h + "\"\n", err), 0)
          << compiler << " " << h;
      EXPECT_NE(err.find("need C++20"), std::string::npos) << compiler << " " << h << ":\n" << err;
    }
  }
}

TEST_F(Conventions, ThePackageAsksForCxx20) {
  for (const char* pc : {"tessera.pc", "tessera-virtual.pc"}) {
    const std::string text = scratch::read(fs::path(RC_BINARY_DIR) / "package" / pc);
    const auto cflags = text.find("\nCflags:");
    ASSERT_NE(cflags, std::string::npos) << pc;
    EXPECT_NE(text.substr(cflags, text.find('\n', cflags + 1) - cflags).find("-std=c++20"),
              std::string::npos)
        << pc;
  }
  // The CMake targets as they are installed.
  bool found = false;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(RC_BINARY_DIR) / "CMakeFiles/Export")) {
    if (entry.path().filename() != "TesseraTargets.cmake") continue;
    found = true;
    const std::string text = scratch::read(entry.path());
    EXPECT_NE(text.find("INTERFACE_COMPILE_FEATURES \"cxx_std_20\""), std::string::npos)
        << entry.path();
  }
  EXPECT_TRUE(found) << "no exported TesseraTargets.cmake under the build tree";
}

}  // namespace
