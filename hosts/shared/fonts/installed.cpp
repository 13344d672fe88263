// The installed library's fonts: TESSERA_FONTS_FROM_PROGRAM is their folder relative to the
// installed programs' folder, TESSERA_FONTS_INSTALLED the folder the library was installed to.
#include <unistd.h>

#include "hosts/shared/fonts/installed_fonts.h"
#include "platform/files.h"

namespace pc {

namespace {

bool holds_fonts(const std::string& folder) {
  return file_exists((folder + "/SPECIAL.FNT").c_str());
}

}  // namespace

std::string installed_fonts_for_program() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::string program(self, std::size_t(n));
    const std::string beside =
        program.substr(0, program.rfind('/') + 1) + TESSERA_FONTS_FROM_PROGRAM;
    if (holds_fonts(beside)) return beside;
  }
  return holds_fonts(TESSERA_FONTS_INSTALLED) ? TESSERA_FONTS_INSTALLED : "";
}

}  // namespace pc
