// The installed package as a library user meets it: the project installed into a fresh prefix,
// a small game outside the tree built against it with find_package(Tessera) and with
// pkg-config, and run on the headless runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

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

// What a maker needs beside the library: the tools under their installed names (the build's
// names kept as links to them), each answering --help and --version with the name it was
// started by; the fonts with their licence; the reference; the manual pages.
TEST_F(Package, InstallsTheToolsFontsReferenceAndManuals) {
  const fs::path bin = prefix_ / "bin";
  for (const char* tool : {"tessera", "tessera-music", "tessera-render-mdi", "tessera-fli"}) {
    EXPECT_FALSE(fs::is_symlink(bin / tool)) << tool;
    ASSERT_EQ(run(std::string(tool) + "-help", (bin / tool).string() + " --help"), 0);
    ASSERT_EQ(run(std::string(tool) + "-version", (bin / tool).string() + " --version"), 0);
    EXPECT_EQ(scratch::read(dir_->path() / (std::string(tool) + "-version.out")),
              std::string(tool) + " " RC_VERSION "\n");
  }
  for (const auto& [alias, tool] : {std::pair{"make-music", "tessera-music"},
                                    {"render-mdi", "tessera-render-mdi"},
                                    {"riddle-castle-fli", "tessera-fli"}}) {
    ASSERT_TRUE(fs::is_symlink(bin / alias)) << alias;
    EXPECT_EQ(fs::read_symlink(bin / alias), fs::path(tool));
    ASSERT_EQ(run(std::string(alias) + "-version", (bin / alias).string() + " --version"), 0);
    EXPECT_EQ(scratch::read(dir_->path() / (std::string(alias) + "-version.out")),
              std::string(alias) + " " RC_VERSION "\n");
  }

  const fs::path fonts = prefix_ / "share/tessera/fonts";
  for (const char* font :
       {"HAN_G16", "HAN_M16", "HAN_P16", "ENG_G16", "ENG_M16", "ENG_I16", "ENG_O16", "SPECIAL"}) {
    const fs::path installed = fonts / (std::string(font) + ".FNT");
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_EQ(scratch::read(installed),
              scratch::read(fs::path(RC_BINARY_DIR) / "data" / (std::string(font) + ".FNT")));
  }
  EXPECT_TRUE(fs::exists(fonts / "LICENSE-unifont.txt"));

  const fs::path doc = prefix_ / "share/doc/tessera";
  for (const auto& page : fs::directory_iterator(fs::path(RC_SOURCE_DIR) / "docs")) {
    if (page.path().extension() != ".md") continue;
    EXPECT_EQ(scratch::read(doc / page.path().filename()), scratch::read(page.path()))
        << page.path().filename();
  }

  const fs::path man = prefix_ / "share/man";
  for (const char* page : {"man1/tessera.1", "man1/tessera-music.1", "man1/tessera-render-mdi.1",
                           "man1/tessera-fli.1", "man3/tessera.3", "man5/tessera-score.5"}) {
    ASSERT_TRUE(fs::exists(man / page)) << page;
    const std::string text = scratch::read(man / page);
    EXPECT_EQ(text.find('@'), std::string::npos) << page << ": a placeholder left";
  }
  for (const char* alias : {"make-music.1", "render-mdi.1", "riddle-castle-fli.1"})
    EXPECT_TRUE(fs::exists(man / "man1" / alias)) << alias;
  // The pages name the folders of this install.
  EXPECT_NE(scratch::read(man / "man3/tessera.3").find(fonts.string()), std::string::npos);
}

// The installed examples, built from the install alone by their own CMakeLists.txt, draw what
// the examples of the tree draw; installed beside the library, with its fonts.
TEST_F(Package, InstalledExamplesBuildAndDrawAsTheTreesDo) {
  const fs::path examples = dir_->path() / "examples";
  fs::remove_all(examples);
  fs::copy(prefix_ / "share/doc/tessera/examples", examples, fs::copy_options::recursive);
  const std::string build = (dir_->path() / "examples-build").string();
  ASSERT_EQ(
      run("examples-configure",
          "cmake -S " + examples.string() + " -B " + build +
              " -DCMAKE_PREFIX_PATH=" + prefix_.string() +
              " -DCMAKE_CXX_COMPILER=" RC_CXX_COMPILER " \"-DCMAKE_CXX_FLAGS=" + kUserFlags + "\""),
      0);
  ASSERT_EQ(run("examples-build", "cmake --build " + build), 0);

  std::ofstream(dir_->path() / "hello.script") << "shot hello\nkey Enter\n";
  for (const auto& [name, program] : {std::pair{"installed", fs::path(build) / "hello"},
                                      {"tree", fs::path(RC_BINARY_DIR) / "examples/hello"}}) {
    const fs::path shots = dir_->path() / (std::string("hello-") + name);
    ASSERT_EQ(
        run(std::string("hello-") + name,
            "cd " + program.parent_path().string() + " && " + program.string() + " --script " +
                (dir_->path() / "hello.script").string() + " --shots " + shots.string()),
        0);
  }
  const auto installed = shots::read((dir_->path() / "hello-installed/hello.png").string());
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(installed, shots::read((dir_->path() / "hello-tree/hello.png").string()));

  // Installed in the library's prefix, a program that ships no fonts draws with the library's:
  // hello run where only its picture and sprite are.
  fs::copy_file(fs::path(build) / "hello", prefix_ / "bin/hello",
                fs::copy_options::overwrite_existing);
  const fs::path data = dir_->path() / "examples/data";
  ASSERT_FALSE(fs::exists(data / "HAN_G16.FNT"));
  ASSERT_EQ(run("hello-fonts", "cd " + data.string() + " && " + (prefix_ / "bin/hello").string() +
                                   " --script " + (dir_->path() / "hello.script").string() +
                                   " --shots " + (dir_->path() / "hello-fonts").string()),
            0);
  EXPECT_EQ(shots::read((dir_->path() / "hello-fonts/hello.png").string()), installed);
  fs::remove(prefix_ / "bin/hello");

  // services plays the FLI animation and the music that the installed tools made.
  std::ofstream(dir_->path() / "services.script")
      << "shot message\nkey Enter\nkey t\nkey Enter\nshot road\nkey Esc\n";
  ASSERT_EQ(run("services", "cd " + build + " && ./services --script " +
                                (dir_->path() / "services.script").string() + " --shots " +
                                (dir_->path() / "services-shots").string()),
            0);
  EXPECT_TRUE(fs::exists(dir_->path() / "services-shots/road.png"));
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
