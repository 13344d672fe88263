// make-icon: the game's icon, drawn by the art tools, for the desktop and for the window.
//   make-icon OUT_DIR WINDOW_SIZE SIZE...
// writes OUT_DIR/hicolor/NxN/apps/riddle-castle.png for each SIZE (of a desktop's icon theme),
// and OUT_DIR/window_icon.cpp: the pixels the window game gives its window (game/window_icon.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
      "static_assert(kWindowIconSize == ";
  out += std::to_string(icon.width);
  out +=
      ", \"make-icon draws the window's icon at another size\");\n\n"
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
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-icon OUT_DIR WINDOW_SIZE SIZE...\n");
    return 2;
  }
  const std::string out = argv[1];
  std::vector<int> sizes;  // the window's first
  for (int i = 2; i < argc; ++i) {
    sizes.push_back(std::atoi(argv[i]));
    if (sizes.back() < 1 || sizes.back() > 1024) return fail(std::string("no size ") + argv[i]);
  }
  std::string error;
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    const std::string n = std::to_string(sizes[i]);
    const std::string dir = out + "/hicolor/" + n + "x" + n + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail(dir + ": " + ec.message());
    if (!tools::write_png(dir + "/riddle-castle.png", art::to_rgba(art::seal_icon(sizes[i])),
                          error))
      return fail(error);
  }
  const std::string source = window_icon_source(art::to_rgba(art::seal_icon(sizes[0])));
  if (!tools::write_whole_file(out + "/window_icon.cpp", source.data(), source.size(), error))
    return fail(error);
  return 0;
}
