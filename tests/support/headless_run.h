#pragma once
// The headless runner as a program: one run with its standard output and standard error kept
// in files (read them back with scratch::read).
#include <filesystem>
#include <string>

namespace headless {

// Runs binary_dir/riddle-castle-headless with args, standard output into out and standard
// error into err; its exit status, or -1 with a test failure when there is no runner.
int run(const std::filesystem::path& binary_dir, const std::string& args,
        const std::filesystem::path& out, const std::filesystem::path& err);

}  // namespace headless
