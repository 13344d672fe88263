#pragma once
// What the runner writes while the program plays: the shots, the WAV and the trace. A failed
// write is said once, at the end, and the exit status stays the program's.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "hosts/virtual/runner_options.h"

namespace pc {

class Machine;
class VirtualHost;

// A file written while the game runs.
struct RunnerFile {
  struct Closer {
    void operator()(std::FILE* f) const {
      if (f) std::fclose(f);
    }
  };
  std::string path;
  std::unique_ptr<std::FILE, Closer> file;
  int error = 0;  // errno of the first write that failed

  explicit operator bool() const { return bool(file); }
  void write(const void* data, std::size_t size);
  void failed();
  // Closes the file; false when anything written to it did not reach it.
  bool close();
};

struct RunnerOutputs {
  std::string shots;  // the directory, absolute
  RunnerFile wav, trace;
  std::uint64_t samples = 0;  // written to the WAV so far
  std::string home;           // the current directory before --data
};

// Makes the shots directory, starts the WAV and the trace, then enters the data directory;
// 0 to go on, else the exit status. A build without the PNG writer (the browser build's runner
// under node) refuses a script with shots here.
int open_outputs(const RunnerOptions& options, RunnerOutputs& out);
// The host's standard output, sound and trace go to the outputs.
void connect_outputs(VirtualHost& host, RunnerOutputs& out);
// Saves the screen as NAME.png in the shots directory; a shot that cannot be written is said
// and the game goes on.
void take_shot(const Machine& machine, const std::string& shots, const std::string& name);
// Hands out the last sound, completes the WAV's header, says what could not be written, goes
// back to the directory the runner started in and says the game time.
void finish_outputs(const RunnerOptions& options, RunnerOutputs& out, Machine& machine);

}  // namespace pc
