#pragma once
// The emulated PC of a fuzz target, on the virtual host, with each input written to a file in a
// directory of the process's own, which is the current directory while the fuzzer runs.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "hosts/virtual/virtual_host.h"
#include "lib/page.h"
#include "platform/machine.h"
#include "platform/machine/state_for_tests.h"
#include "platform/process.h"

namespace fuzz {

// Makes and enters the working directory once per process.
inline void enter_work_directory() {
  static bool done = false;
  if (done) return;
  done = true;
  // In memory where there is a tmpfs: the input is written once per run.
  char pattern[] = "/dev/shm/rc-fuzz-XXXXXX";
  if (access("/dev/shm", W_OK) != 0) std::memcpy(pattern, "/tmp/rc-fuzz-XXXXXX", 20);
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  static std::string dir = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
}

inline void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  enter_work_directory();
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Runs body on the process's machine, made once (a fresh machine per input would cost more than
// most loaders: its video memory is mapped and unmapped every time), with three pages. The
// program's exit and a key wait with no key left end the run like a return. Afterwards the far
// heap must be empty again once the pages are closed, and every file closed (the body closes
// what its own code keeps open): a loader that leaks either aborts the run.
inline void run(const std::function<void(pc::Machine&, pc::VirtualHost&)>& body) {
  enter_work_directory();
  static pc::VirtualHost host;
  static pc::Machine machine(host);
  tessera::init_page(3);
  try {
    body(machine, host);
  } catch (const pc::ProcessExit&) {
  } catch (const pc::NoKeysLeft&) {
  }
  tessera::_page_number = 0;
  tessera::close_page();
  if (machine.heap_used() != 0) {
    std::fprintf(stderr, "far heap: %zu bytes not returned\n", machine.heap_used());
    std::abort();
  }
  const pc::MachineState& s = pc::machine_state(machine);
  if (!s.text_files.empty() ||
      std::any_of(s.raw_files.begin(), s.raw_files.end(), [](std::FILE* f) { return f; })) {
    std::fprintf(stderr, "a file was left open\n");
    std::abort();
  }
}

}  // namespace fuzz
