#pragma once
// The `tessera` file tool: packs PNGs into picture, image and icon files, unpacks and lists
// them, and draws font files on a sheet. Messages go to out and err; the result is the exit
// status (0 done, 1 bad input, 2 bad usage).
#include <string>
#include <vector>

namespace tools {

int run_tessera(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace tools
