#pragma once
#include "platform/requires_cxx20.h"
// Standard output and process exit.
namespace pc {

// The zero-terminated text to the program's standard output (the host's: the terminal, or a
// string a test reads); null writes nothing.
void write_stdout(const char* text);
// Flushes standard output, closes the host and ends the process with the status. On the
// virtual host the end is an exception, pc::ProcessExit, which unwinds the program up to the
// runner or test that made the machine: code between here and there must not catch (...).
[[noreturn]] void exit_process(int status);

// What exit_process throws on the virtual host: the status the program ended with.
struct ProcessExit {
  int status;
};

}  // namespace pc
