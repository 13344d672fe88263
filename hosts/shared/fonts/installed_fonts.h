#pragma once
// Where a host's entry finds the library's installed fonts for the machine's files
// (pc::set_installed_fonts_folder).
#include <string>

namespace pc {

// The folder, or "" when there is none. A program of the build tree ships its own fonts and has
// none; a program linked against the installed library takes the fonts installed beside it (the
// program installed in the library's prefix), else those where the library was installed.
std::string installed_fonts_for_program();

}  // namespace pc
