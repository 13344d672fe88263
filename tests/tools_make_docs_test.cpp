// make-docs on a copy of the tree's headers and pages: the check says when a page no longer
// matches its header or a header the package installs is on no page, and the shared libraries'
// version script exports the public names, nested namespaces and classes included, and no
// internal one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

class MakeDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tree_);
    for (const char* d : {"lib", "platform", "hosts", "docs"})
      fs::copy(fs::path(RC_SOURCE_DIR) / d, tree_ / d, fs::copy_options::recursive);
  }

  // make-docs' status with these arguments; its error output in err_.
  int make_docs(const std::string& arguments) {
    const int status = scratch::run(std::string(RC_BINARY_DIR) + "/make-docs " + arguments,
                                    dir_ / "out", dir_ / "err");
    err_ = scratch::read(dir_ / "err");
    return status;
  }

  void append(const fs::path& file, const std::string& text) {
    std::ofstream(tree_ / file, std::ios::app) << text;
  }

  scratch::Dir dir_{"make-docs"};
  fs::path tree_ = dir_ / "tree";
  std::string err_;
};

TEST_F(MakeDocs, TheCheckSaysWhenAPageNoLongerMatchesItsHeader) {
  ASSERT_EQ(make_docs("--check " + tree_.string()), 0) << err_;
  append("lib/util.h", "\nnamespace tessera {\n// Added.\nvoid added_call();\n}\n");
  EXPECT_EQ(make_docs("--check " + tree_.string()), 1);
  EXPECT_NE(err_.find("docs/util.md is not what the headers say"), std::string::npos) << err_;
  EXPECT_NE(err_.find("docs/cheatsheet.md is not what the headers say"), std::string::npos) << err_;
  // Written again, the pages hold the new call, the cheat sheet on one line.
  ASSERT_EQ(make_docs(tree_.string() + " " + (tree_ / "docs").string()), 0) << err_;
  EXPECT_EQ(make_docs("--check " + tree_.string()), 0) << err_;
  EXPECT_NE(scratch::read(tree_ / "docs/cheatsheet.md").find("- `void added_call()`"),
            std::string::npos);
}

TEST_F(MakeDocs, ACallWithoutACommentIsRefused) {
  append("lib/util.h", "\nnamespace tessera {\nvoid silent_call();\n}\n");
  EXPECT_EQ(make_docs("--check " + tree_.string()), 1);
  EXPECT_NE(err_.find("lib/util.h: no comment for: void silent_call();"), std::string::npos)
      << err_;
}

TEST_F(MakeDocs, AnInstalledHeaderOnNoPageIsRefused) {
  std::ofstream(dir_ / "installed.txt") << "lib/util.h\nlib/new_module.h\n";
  EXPECT_EQ(
      make_docs("--check " + tree_.string() + " --installed " + (dir_ / "installed.txt").string()),
      1);
  EXPECT_NE(err_.find("lib/new_module.h: installed, but on no page"), std::string::npos) << err_;
  EXPECT_EQ(err_.find("lib/util.h"), std::string::npos) << err_;
}

TEST_F(MakeDocs, TheVersionScriptExportsThePublicNamesOnly) {
  ASSERT_EQ(make_docs("--exports " + tree_.string() + " " + (dir_ / "map").string()), 0) << err_;
  const std::string map = scratch::read(dir_ / "map");
  for (const char* name :
       {"pc::bios_read_key?*;", "pc::keys::esc;", "pc::bda::kTicks;", "pc::Machine::*;",
        "\"typeinfo for pc::ProcessExit\";", "\"vtable for pc::Host\";", "tessera::_palette;",
        "tessera::fade_in?*;", "local: *;"})
    EXPECT_NE(map.find(name), std::string::npos) << name;
  for (const char* name : {"johab_detail", "no_machine", "MachineState", "operator"})
    EXPECT_EQ(map.find(name), std::string::npos) << name;
}

}  // namespace
