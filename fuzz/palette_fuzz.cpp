// Palette-set files through load_palette and overlay-table files through load_overlab. The first
// byte picks the loader (bit 7) and the palette index or the page (0 to 4, 4 being no page).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "lib/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  fuzz::write_file("f.pal", data + 1, size - 1);
  fuzz::run([&](pc::Machine&, pc::VirtualHost&) {
    if (pick & 0x80) {
      std::uint8_t palette[768];
      std::uint8_t table[768];
      tessera::load_overlab("f.pal", (pick & 0x7F) % 5, palette, table);
    } else {
      tessera::load_palette("f.pal", pick);
    }
  });
  return 0;
}
