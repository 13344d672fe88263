#pragma once
// A fresh emulated PC on a virtual host for every test, with a fresh temporary data directory as
// the current directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/virtual/virtual_host.h"
#include "platform/machine.h"

namespace pc {
// Readable failure messages.
inline void PrintTo(const MachineTime& t, std::ostream* os) {
  *os << t.clocks << " clocks (" << t.us() << " us)";
}
inline void PrintTo(const Key& k, std::ostream* os) {
  *os << "Key{0x" << std::hex << int(k.scan) << std::dec << (k.extended ? ", grey" : "")
      << (k.shift ? ", shift" : "") << "}";
}
}  // namespace pc

struct FmWrite {
  std::uint8_t reg;
  std::uint8_t value;
  pc::MachineTime time;
  friend bool operator==(const FmWrite&, const FmWrite&) = default;
};

class MachineTest : public ::testing::Test {
 protected:
  struct Options {
    bool fm_card = true;
    bool audio = false;  // collect the mixed samples (costs synthesis time)
    bool typematic = true;
  };
  MachineTest() : MachineTest(Options{}) {}
  explicit MachineTest(Options options);
  ~MachineTest() override;

  pc::Machine& machine() { return *machine_; }
  pc::VirtualHost& host() { return *host_; }

  pc::MachineTime now() const;
  std::uint64_t now_ms() const { return now().ms(); }
  std::uint64_t now_us() const { return now().us(); }
  void advance_ms(std::uint64_t ms);
  void advance_us(std::uint64_t us);
  // Runs action at that machine time, whatever the program is doing.
  void at_ms(std::uint64_t ms, std::function<void()> action);

  // Key events now. Names as the runner's: "Enter", "Esc", "Left", "F1", "a", "A", "?".
  static pc::Key key(std::string_view name);  // fails the test on an unknown name
  void press(std::uint8_t scan, bool extended = false);
  void release(std::uint8_t scan, bool extended = false);
  void press(std::string_view name);
  void release(std::string_view name);
  void type(std::string_view name);       // press and release now
  void type_text(std::string_view text);  // each character typed now, in order
  // Keys typed at the next key waits (a read with an empty buffer), one a wait.
  void type_on_wait(std::initializer_list<std::string_view> names);

  // Runs body; returns the exit status it ended with, or -1 when it returned.
  int run(const std::function<void()>& body);

  const std::uint8_t* screen() const;  // the 64000 bytes of the 256-colour screen
  const std::uint8_t* dac() const;     // 256 x RGB, 6 bits each
  const std::vector<FmWrite>& fm_writes() const { return fm_writes_; }
  std::vector<std::string> trace_lines() const;  // "<us> mode 0x13", as the runner writes them
  const std::string& stdout_text() const { return host_->stdout_text(); }
  const std::vector<std::int16_t>& samples() const { return host_->samples(); }

  void set_heap_limit(std::size_t bytes);
  void fail_next_alloc();

  const std::string& data_dir() const { return data_dir_; }
  // Writes a file into the data directory; returns its path.
  std::string write_file(const std::string& name, std::string_view bytes);

 private:
  std::unique_ptr<pc::VirtualHost> host_;
  std::unique_ptr<pc::Machine> machine_;
  std::vector<FmWrite> fm_writes_;
  std::vector<pc::TraceEvent> trace_;
  std::string data_dir_;
  std::string old_dir_;
};

// The same with a PC that has no FM card.
class MachineWithoutFmTest : public MachineTest {
 protected:
  MachineWithoutFmTest() : MachineTest(Options{.fm_card = false}) {}
};
