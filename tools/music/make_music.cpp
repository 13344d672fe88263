// Compiles a text score into the game's music file.
#include <cstdio>
#include <string>

#include "tools/core/host_files.h"
#include "tools/music/score.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-music SCORE.score OUT.mdi\n");
    return 2;
  }
  std::string source, mdi, error;
  // Reading, compiling and writing run in this order and stop at the first failure, so error is
  // that step's and a faulty score never reaches the output file.
  if (!tools::read_whole_file(argv[1], source, error) ||
      !tools::compile_score(source, argv[1], mdi, error) ||
      !tools::write_whole_file(argv[2], mdi.data(), mdi.size(), error)) {
    std::fprintf(stderr, "make-music: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
