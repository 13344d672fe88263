// Builds the riddle file from its UTF-8 source, refusing any riddle that breaks a rule of the
// file or the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/core/riddles.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-pass RIDDLES.txt OUT/pass.dat\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "make-pass: %s: cannot be opened\n", argv[1]);
    return 1;
  }
  std::string source;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) source.append(buffer, n);
  std::fclose(in);

  std::vector<tools::Riddle> riddles;
  std::string error;
  if (!tools::parse_riddles(source, argv[1], tools::RiddleRules{}, riddles, error)) {
    std::fprintf(stderr, "make-pass: %s\n", error.c_str());
    return 1;
  }
  const std::string bytes = tools::riddle_file(riddles);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "make-pass: %s: cannot be written\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
