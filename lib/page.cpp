#include "lib/page.h"

#include "platform/vga.h"

namespace tessera {

std::uint8_t* screen_page[4] = {};
std::uint8_t _page_number = 0;
std::uint8_t _last_page_number = 0;
PageHook _first = nullptr;
PageHook _second = nullptr;
StopHook _stop = nullptr;

std::uint8_t init_page(std::uint8_t) {
  return 1;
}
std::uint8_t* page_pointer(std::uint8_t page) {
  return page < 4 && screen_page[page] ? screen_page[page] : pc::video_memory();
}
void close_page() {}
void copy_page(std::uint8_t, std::uint8_t) {}
void copy_page_char(std::uint8_t, std::uint8_t, std::int16_t, std::int16_t, std::int16_t,
                    std::int16_t) {}
void copy_page_cut(std::uint8_t, std::uint8_t, std::int16_t, std::int16_t, std::int16_t,
                   std::int16_t) {}
void copy_page_move(std::uint8_t, std::uint8_t, std::int16_t, std::int16_t, std::int16_t,
                    std::int16_t, std::int16_t, std::int16_t) {}
void copy_page_horiz(std::uint8_t, std::uint8_t, std::int16_t, std::int16_t) {}
void activity_page(std::uint8_t) {}
void activity_page_step(std::uint8_t, std::uint8_t, std::uint16_t) {}
void write_mode(std::uint8_t) {}
void set_start_addr(std::uint16_t) {}
void copy_buffer_to_buffer(std::uint8_t, std::uint8_t) {}
void copy_buffer_to_page(std::uint8_t, std::uint8_t) {}
void copy_page_to_buffer(std::uint8_t, std::uint8_t) {}

}  // namespace tessera
