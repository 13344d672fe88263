#pragma once
// The runner's command line and its script, read and checked before anything is written.
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/script.h"

namespace pc {

struct RunnerOptions {
  std::string data, script, shots, wav, trace;
  bool no_fm = false;
  bool has_limit = false;
  std::uint64_t limit_ms = 0;
  std::vector<ScriptCommand> commands;  // the script's
};

// The name in the help and the messages, from argv[0]: the program's own, for it may be a
// library user's.
void set_runner_program(const char* argv0);
// One line on standard error, after the program's name.
void runner_fail(const std::string& message);

// Parses argv and reads the script. Returns -1 when the program is done with status 0 (--help,
// --version), 0 to go on, else the exit status (2, after one line on standard error).
int read_runner_options(int argc, const char* const* argv, RunnerOptions& options);

// The path made absolute against the current directory.
std::string absolute_path(const std::string& path);
bool is_directory(const std::string& path);

}  // namespace pc
