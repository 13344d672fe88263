// Builds the riddle file from its UTF-8 source, refusing any riddle that breaks a rule of the
// file or the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/core/host_files.h"
#include "tools/core/riddles.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-pass RIDDLES.txt OUT/pass.dat\n");
    return 2;
  }
  std::string source, error;
  if (!tools::read_whole_file(argv[1], source, error)) {
    std::fprintf(stderr, "make-pass: %s\n", error.c_str());
    return 1;
  }
  std::vector<tools::Riddle> riddles;
  if (!tools::parse_riddles(source, argv[1], tools::RiddleRules{}, riddles, error)) {
    std::fprintf(stderr, "make-pass: %s\n", error.c_str());
    return 1;
  }
  const std::string bytes = tools::riddle_file(riddles);
  if (!tools::write_whole_file(argv[2], bytes.data(), bytes.size(), error)) {
    std::fprintf(stderr, "make-pass: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
