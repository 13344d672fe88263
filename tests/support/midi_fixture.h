#pragma once
// A fresh machine for the music module, whose globals outlive a test: each test starts from the
// module's power-on state and leaves no song, vector or buffer of a destroyed machine behind.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/midi.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/midi_reset.h"

class MidiTest : public MachineTest {
 protected:
  MidiTest() = default;
  explicit MidiTest(Options options) : MachineTest(options) {}

  void TearDown() override { fixture::reset_midi_player(); }

  std::size_t mark() const { return fm_writes().size(); }
  // Register and value of the FM writes from index `from` on.
  std::vector<std::pair<int, int>> writes_since(std::size_t from) const {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = from; i < fm_writes().size(); ++i)
      out.emplace_back(fm_writes()[i].reg, fm_writes()[i].value);
    return out;
  }
  // Divisors loaded into PIT channel 0, in order (65536 for a written 0).
  std::vector<std::uint32_t> pit0_divisors() const {
    std::vector<std::uint32_t> out;
    for (const std::string& line : trace_lines()) {
      const auto at = line.find(" pit0 ");
      if (at != std::string::npos) out.push_back(std::stoul(line.substr(at + 6)));
    }
    return out;
  }
};

class MidiWithoutFmTest : public MidiTest {
 protected:
  MidiWithoutFmTest() : MidiTest(Options{.fm_card = false}) {}
};
