// Music files through play_midi, then played for a few thousand timer ticks or time-outs (or 20
// seconds of machine time, whichever comes first): a song may set the timer to any rate, up to a
// tick every clock. With bit 0 of the first byte set the machine synthesises its audio too, for a
// tenth of a second, so that timbres from the file reach the synthesizer.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "lib/midi.h"
#include "platform/interrupts.h"
#include "tests/support/midi_reset.h"

namespace {

constexpr unsigned kTimeOuts = 2000;
constexpr unsigned kTicks = 5000;
unsigned time_outs = 0;
unsigned ticks = 0;
pc::InterruptHandler music_timer = nullptr;

void counted_tick() {
  ++ticks;
  music_timer();
}

std::uint16_t counted_time_out() {
  ++time_outs;
  return tessera::case_time_out();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool audio = data[0] & 1;
  fuzz::write_file("f.mdi", data + 1, size - 1);
  pc::VirtualHost host(pc::VirtualHost::Options{.audio = audio});
  pc::Machine machine(host);
  time_outs = 0;
  tessera::time_out_routine = counted_time_out;
  ticks = 0;
  tessera::init_midi();
  music_timer = pc::getvect(8);
  pc::setvect(8, counted_tick);
  tessera::play_midi("f.mdi");
  const pc::MachineTime end = pc::MachineTime::from_ms(audio ? 100 : 20000);
  while (time_outs < kTimeOuts && ticks < kTicks && machine.now() < end) {
    machine.advance(pc::MachineTime::from_ms(1));
  }
  fixture::reset_midi_player();
  return 0;
}
