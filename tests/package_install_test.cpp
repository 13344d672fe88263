// The installed package as a library user meets it: the project installed into a fresh prefix,
// a small game outside the tree built against it with find_package(Tessera) and with
// pkg-config, and run on the headless runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch.h"
#include "tests/support/shots.h"

namespace {

namespace fs = std::filesystem;

// The sanitizer build installs instrumented archives; a program linked against them needs the
// same flags.
#ifdef RC_SANITIZE_FLAGS
constexpr const char* kUserFlags = RC_SANITIZE_FLAGS;
#else
constexpr const char* kUserFlags = "";
#endif

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new scratch::Dir("package");
    prefix_ = dir_->path() / "prefix";
    install_status_ = scratch::run("cmake --install " RC_BINARY_DIR " --prefix " + prefix_.string(),
                                   dir_->path() / "install.out", dir_->path() / "install.err");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(install_status_, 0) << scratch::read(dir_->path() / "install.err");
  }

  // Runs a shell command in the scratch directory; its status, its error output on failure.
  int run(const std::string& name, const std::string& command) {
    const int status = scratch::run("cd " + dir_->string() + " && " + command,
                                    dir_->path() / (name + ".out"), dir_->path() / (name + ".err"));
    if (status != 0)
      ADD_FAILURE() << name << ": " << command << "\n"
                    << scratch::read(dir_->path() / (name + ".out"))
                    << scratch::read(dir_->path() / (name + ".err"));
    return status;
  }

  // The game outside the tree, a copy of tests/package.
  fs::path user_project() {
    const fs::path project = dir_->path() / "blue_box";
    fs::create_directories(project);
    for (const char* f : {"CMakeLists.txt", "blue_box.cpp"})
      fs::copy_file(fs::path(RC_SOURCE_DIR) / "tests/package" / f, project / f,
                    fs::copy_options::overwrite_existing);
    return project;
  }

  // Plays the built game with one key: the program's exit status 7 and its screen in the shot.
  void expect_blue_box(const fs::path& program) {
    const fs::path shots = dir_->path() / (program.filename().string() + "-shots");
    const fs::path script = dir_->path() / "blue_box.script";
    std::ofstream(script) << "shot box\nkey Enter\n";
    const std::string err = (dir_->path() / "game.err").string();
    const int status = scratch::run(
        program.string() + " --script " + script.string() + " --shots " + shots.string(),
        dir_->path() / "game.out", err);
    EXPECT_EQ(status, 7) << scratch::read(err);
    const auto shot = shots::read((shots / "box.png").string());
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shots::at(shot, 0, 0), shots::shown(1));
    EXPECT_EQ(shots::at(shot, 99, 100), shots::shown(1));
    EXPECT_EQ(shots::at(shot, 100, 60), shots::shown(14));
    EXPECT_EQ(shots::at(shot, 219, 139), shots::shown(14));
    EXPECT_EQ(shots::at(shot, 220, 139), shots::shown(1));
  }

  static scratch::Dir* dir_;
  static fs::path prefix_;
  static int install_status_;
};

scratch::Dir* Package::dir_ = nullptr;
fs::path Package::prefix_;
int Package::install_status_ = -1;

// Only the library's interface: its headers and the machine's contract (what a program and a host
// call), the hosts' entry headers, the archives, the package files; not the machine's workings.
// Every installed header compiles against the installed tree alone.
TEST_F(Package, InstallsThePublicInterfaceOnly) {
  const fs::path include = prefix_ / "include/tessera";
  for (const char* header :
       {"lib/page.h", "platform/ports.h", "platform/timer.h", "platform/machine.h",
        "platform/host.h", "hosts/virtual/runner.h"})
    EXPECT_TRUE(fs::exists(include / header)) << header;
  for (const char* internal : {"lib/page_rows.h", "lib/short_runs.h", "lib/coder_loops.h",
                               "lib/fli_brun.h", "lib/forbidden_calls.h", "platform/machine",
                               "platform/devices", "platform/services", "game", "tools", "tests"})
    EXPECT_FALSE(fs::exists(include / internal)) << internal;

  // With the flags pkg-config gives, the window host's where it was built.
  const fs::path pkgconfig = prefix_ / RC_INSTALL_LIBDIR / "pkgconfig";
  const bool sdl = fs::exists(pkgconfig / "tessera-sdl.pc");
  EXPECT_EQ(sdl, fs::exists(include / "hosts/sdl/sdl_host.h"));
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(include))
    if (entry.path().extension() == ".h")
      all += "#include \"" + fs::relative(entry.path(), include).string() + "\"\n";
  std::ofstream(dir_->path() / "all_headers.cpp") << all;
  run("headers", "export PKG_CONFIG_PATH=" + pkgconfig.string() +
                     " && " RC_CXX_COMPILER
                     " -std=c++20 -fsyntax-only -Wall -Wextra -Werror"
                     " all_headers.cpp $(pkg-config --cflags " +
                     (sdl ? "tessera-sdl" : "tessera-virtual") + ")");

  for (const auto& entry : fs::recursive_directory_iterator(prefix_)) {
    if (entry.path().extension() != ".a") continue;
    EXPECT_EQ(entry.path().filename().string().rfind("libtessera", 0), 0u)
        << "installed: " << entry.path();
  }
  for (const char* f : {"libtessera.a", "libtessera_platform.a", "libtessera_virtual_host.a",
                        "cmake/Tessera/TesseraConfig.cmake", "pkgconfig/tessera.pc",
                        "pkgconfig/tessera-virtual.pc"})
    EXPECT_TRUE(fs::exists(prefix_ / RC_INSTALL_LIBDIR / f)) << f;
}

TEST_F(Package, GameBuiltWithFindPackageRuns) {
  const fs::path project = user_project();
  const std::string build = (dir_->path() / "cmake-build").string();
  ASSERT_EQ(run("configure", "cmake -S " + project.string() + " -B " + build +
                                 " -DCMAKE_PREFIX_PATH=" + prefix_.string() +
                                 " -DCMAKE_CXX_COMPILER=" RC_CXX_COMPILER " \"-DCMAKE_CXX_FLAGS=" +
                                 kUserFlags + "\""),
            0);
  ASSERT_EQ(run("build", "cmake --build " + build), 0);
  expect_blue_box(fs::path(build) / "blue-box");
}

TEST_F(Package, GameBuiltWithPkgConfigRuns) {
  const fs::path project = user_project();
  const fs::path program = dir_->path() / "blue-box-pc";
  ASSERT_EQ(
      run("pkg-config", "export PKG_CONFIG_PATH=" + (prefix_ / RC_INSTALL_LIBDIR).string() +
                            "/pkgconfig && " RC_CXX_COMPILER " -std=c++20 " + kUserFlags + " " +
                            (project / "blue_box.cpp").string() + " -o " + program.string() +
                            " $(pkg-config --cflags --libs tessera-virtual)"),
      0);
  expect_blue_box(program);
}

}  // namespace
