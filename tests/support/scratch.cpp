/*
 * Makes a uniquely named directory that its Dir object deletes, runs shell commands with both
 * outputs redirected to files, and reads such files back whole.
 */
#include "tests/support/scratch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace scratch {

Dir::Dir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    // Thrown, so that the test stops before it writes anywhere else.
    throw std::runtime_error("no temporary directory " + pattern);
  }
  path_ = pattern;
}

Dir::~Dir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  // A file that did not open adds nothing here, which leaves the string empty.
  s << in.rdbuf();
  return s.str();
}

int run(const std::string& command, const std::filesystem::path& out,
        const std::filesystem::path& err) {
  const std::string line = command + " >" + out.string() + " 2>" + err.string();
  const int status = std::system(line.c_str());
  // std::system gives a wait status, not the exit code: on Linux exit code 3 arrives as 768.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace scratch
