#pragma once
// A test's own directory for the files it writes, and programs run with their output kept in
// files there.
#include <filesystem>
#include <string>

namespace scratch {

// A fresh directory under the system's temporary one, named prefix-XXXXXX; removed with all it
// holds when the test ends.
class Dir {
 public:
  explicit Dir(const std::string& prefix);
  ~Dir();
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole file; empty when it is missing.
std::string read(const std::filesystem::path& file);

// Runs the shell command line with standard output into out and standard error into err; its
// exit status, or -1 when it did not exit.
int run(const std::string& command, const std::filesystem::path& out,
        const std::filesystem::path& err);

}  // namespace scratch
