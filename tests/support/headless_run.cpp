/*
 * Finds the runner in the build directory and hands its command line to scratch::run, whose exit
 * status comes back unchanged.
 */
#include "tests/support/headless_run.h"

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace headless {

int run(const std::filesystem::path& binary_dir, const std::string& args,
        const std::filesystem::path& out, const std::filesystem::path& err) {
  const std::filesystem::path runner = binary_dir / "riddle-castle-headless";
  // Checked first, since the shell would otherwise report only status 127.
  if (!std::filesystem::exists(runner)) {
    ADD_FAILURE() << "no runner at " << runner;
    return -1;
  }
  return scratch::run(runner.string() + " " + args, out, err);
}

}  // namespace headless
