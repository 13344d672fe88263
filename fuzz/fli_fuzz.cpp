// FLI animation files through fli_play, in the delaying mode and the other. The first byte picks
// the mode (bit 0) and the page (bits 1 and 2).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "lib/fli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  fuzz::write_file("f.fli", data + 1, size - 1);
  fuzz::run([&](pc::Machine&, pc::VirtualHost&) {
    tessera::_page_number = (pick >> 1) & 3;
    tessera::fli_play("f.fli", (pick & 1) ? 'n' : 'x');
  });
  return 0;
}
