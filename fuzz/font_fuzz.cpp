// Font files through read_font and the user loaders, then the input itself drawn as Johab text
// in that font at a position from its first bytes: short fonts, odd codes, strings that end in
// the middle of a syllable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "lib/hangul.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  for (const char* name : {"HAN_G16.FNT", "ENG_G16.FNT", "SPECIAL.FNT"})
    fuzz::write_file(name, data, size);
  // The text stops at its first zero byte, as a C string does, or after 256 bytes.
  const std::string text(reinterpret_cast<const char*>(data + 2),
                         std::min<std::size_t>(size - 2, 256));
  fuzz::run([&](pc::Machine&, pc::VirtualHost&) {
    const auto x = static_cast<std::int16_t>(static_cast<std::int8_t>(data[0]) * 3);
    const auto y = static_cast<std::int16_t>(static_cast<std::int8_t>(data[1]) * 2);
    if (data[0] & 1) {
      tessera::read_font(1, 1, "");
    } else {
      tessera::read_font_user_han("HAN_G16.FNT");
      tessera::read_font_user_eng("ENG_G16.FNT");
    }
    tessera::make_str(x, y, text.c_str(), data[1], 0);
    tessera::make_str_double(x, y, text.c_str(), data[1], 0, data[0] & 3);
    tessera::make_str_multi(x, y, text.c_str(), data[1], 0);
  });
  return 0;
}
