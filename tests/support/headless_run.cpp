#include "tests/support/headless_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace headless {

int run(const std::filesystem::path& binary_dir, const std::string& args,
        const std::filesystem::path& out, const std::filesystem::path& err) {
  const std::filesystem::path runner = binary_dir / "riddle-castle-headless";
  if (!std::filesystem::exists(runner)) {
    ADD_FAILURE() << "no runner at " << runner;
    return -1;
  }
  const std::string command =
      runner.string() + " " + args + " >" + out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace headless
