// The file tool for library users: see `tessera --help`.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/core/tessera_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const int status = tools::run_tessera(args, out, err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
