#pragma once
// Standard output and process exit.
namespace pc {

void write_stdout(const char* text);
// Flushes standard output, closes the host and ends the process with the status. On the
// virtual host the end is an exception, pc::ProcessExit, which unwinds the program up to the
// runner or test that made the machine: code between here and there must not catch (...).
[[noreturn]] void exit_process(int status);

struct ProcessExit {
  int status;
};

}  // namespace pc
