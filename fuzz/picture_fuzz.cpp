// Picture files through load_picture and headerless PCX-coded files through pic_data_load.
// The first byte picks the loader (bit 7) and the picture index (the rest, so 64 and above too).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "lib/graph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  fuzz::write_file("f.gpg", data + 1, size - 1);
  fuzz::run([&](pc::Machine&, pc::VirtualHost&) {
    tessera::_page_number = 1;
    if (pick & 0x80) {
      tessera::pic_data_load("f.gpg");
    } else {
      tessera::load_picture("f.gpg", pick & 0x7F);
    }
  });
  return 0;
}
