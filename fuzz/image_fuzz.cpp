// Image files through load_image_file and icon files through load_icon_file, each loaded block
// then drawn clipped and unclipped. Input: a pick byte (bit 7: icon file), first and number of
// icons (or the image index), then the file.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.h"
#include "lib/image.h"
#include "platform/memory.h"

namespace {

void draw(std::uint8_t* block, std::int16_t x, std::int16_t y) {
  tessera::char_put_clip(x, y, block);
  tessera::char_put(x, y, block);
  tessera::char_put_shade_clip(x, y, block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t pick = data[0];
  const std::uint16_t first = data[1];
  const std::uint16_t number = data[2] % 17;
  fuzz::write_file("f.img", data + 3, size - 3);
  fuzz::run([&](pc::Machine&, pc::VirtualHost&) {
    const auto x = static_cast<std::int16_t>(static_cast<std::int8_t>(data[1]) * 3);
    const auto y = static_cast<std::int16_t>(static_cast<std::int8_t>(data[2]) * 2);
    if (pick & 0x80) {
      std::uint8_t* icons[16] = {};
      if (tessera::load_icon_file("f.img", icons, first, number) == 0) {
        for (std::uint16_t i = 0; i < number; ++i) draw(icons[i], x, y);
        tessera::clear_icon_array(icons, number);
      }
    } else {
      std::uint8_t* block = nullptr;
      if (tessera::load_image_file("f.img", &block, pick & 0x7F) == 0) {
        draw(block, x, y);
        pc::far_free(block);
      }
    }
  });
  return 0;
}
