// make-icon: the game's icon, drawn by the art tools, for the desktop and for the window.
//   make-icon OUT_DIR SIZE...
// writes OUT_DIR/hicolor/NxN/apps/riddle-castle.png for each SIZE (of a desktop's icon theme),
// and OUT_DIR/window_icon.cpp: the pixels the window game gives its window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/window_icon.h"
#include "tools/art/icon.h"
#include "tools/core/host_files.h"
#include "tools/core/png_io.h"

namespace {

int fail(const std::string& error) {
  std::fprintf(stderr, "make-icon: %s\n", error.c_str());
  return 1;
}

std::string window_icon_source(const tools::Rgba& icon) {
  std::string out =
      "// Made by make-icon: the window's icon, RGBA, top row first.\n"
      "#include \"game/window_icon.h\"\n\n"
      "namespace game {\n\n"
      "const std::uint8_t kWindowIcon[kWindowIconSize * kWindowIconSize * 4] = {";
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    out += i % 16 == 0 ? "\n    " : " ";
    out += std::to_string(icon.pixels[i]);
    out += ',';
  }
  out += "\n};\n\n}  // namespace game\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make-icon OUT_DIR SIZE...\n");
    return 2;
  }
  const std::string out = argv[1];
  std::string error;
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) return fail(std::string("no icon size ") + argv[i]);
    const std::string dir =
        out + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail(dir + ": " + ec.message());
    if (!tools::write_png(dir + "/riddle-castle.png", art::to_rgba(art::seal_icon(size)), error))
      return fail(error);
  }
  const std::string source =
      window_icon_source(art::to_rgba(art::seal_icon(game::kWindowIconSize)));
  if (!tools::write_whole_file(out + "/window_icon.cpp", source.data(), source.size(), error))
    return fail(error);
  return 0;
}
