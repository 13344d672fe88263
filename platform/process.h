#pragma once
// Standard output and process exit.
namespace pc {

void write_stdout(const char* text);
// Flushes standard output, closes the host and ends the process with the status.
[[noreturn]] void exit_process(int status);

}  // namespace pc
