// The build tree's programs ship their own fonts: their runs never depend on an install.
#include "hosts/shared/fonts/installed_fonts.h"

namespace pc {

std::string installed_fonts_for_program() {
  return "";
}

}  // namespace pc
