// The four video-memory buffers of the planar display and the registers the copies touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/page.h"
#include "platform/ports.h"
#include "platform/vga.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace tessera;

// Checks the copies between allocated pages and the four 64000-byte buffers of video memory by
// comparing raw bytes on both sides. Each test starts with three pages, of which page 1 holds a
// known pattern, and sends it through one or more buffers. The copies reprogram the display's
// registers, so several tests also read those back through the ports.
class Buffers : public MachineTest {
 protected:
  void SetUp() override {
    init_page(3);
    for (unsigned i = 0; i < kPageBytes; ++i) {
      // The row number is added because i * 7 alone repeats every 256 bytes, which could hide a
      // displaced copy. Pixel 320 holds 2240 + 1, which is 193 in a byte.
      page_pointer(1)[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    }
  }
  void TearDown() override { close_page(); }

  static std::uint8_t* vram() { return pc::video_memory(); }
  // Buffer k as a page: pixel i is byte 16000 k + i / 4 of plane i mod 4, which the interleaved
  // video memory keeps at 64000 k + i.
  static std::vector<std::uint8_t> buffer(int k) {
    return {vram() + 64000 * k, vram() + 64000 * (k + 1)};
  }
  static std::vector<std::uint8_t> page(std::uint8_t p) {
    return {page_pointer(p), page_pointer(p) + kPageBytes};
  }
  static std::uint8_t read_register(std::uint16_t port, std::uint8_t index) {
    pc::outportb(port, index);
    return pc::inportb(port + 1);
  }
  // Plain drawing in mode 13h needs chained addressing (0x0E), all four planes writable (0x0F) and
  // write mode 0. The mask leaves out the mode register's other bits.
  static void expect_registers_restored() {
    EXPECT_EQ(read_register(0x3C4, 4), 0x0E);
    EXPECT_EQ(read_register(0x3C4, 2), 0x0F);
    EXPECT_EQ(read_register(0x3CE, 5) & 3, 0);
  }
};

TEST_F(Buffers, PageToBufferAndBackRoundTrips) {
  for (std::uint8_t k = 1; k <= 3; ++k) {
    // Clears buffers 1 to 3 but not the screen, so nothing left by the previous round can pass for
    // this copy.
    std::fill(vram() + 64000, vram() + pc::kVideoMemoryBytes, 0);
    copy_page_to_buffer(1, k);
    expect_registers_restored();
    EXPECT_EQ(buffer(k), page(1)) << int{k};
    for (int other = 1; other <= 3; ++other) {
      if (other != k) {
        EXPECT_EQ(buffer(other), std::vector<std::uint8_t>(kPageBytes, 0));
      }
    }
    std::fill(page_pointer(2), page_pointer(2) + kPageBytes, 0);
    copy_buffer_to_page(k, 2);
    expect_registers_restored();
    EXPECT_EQ(page(2), page(1)) << int{k};
  }
}

TEST_F(Buffers, BufferToBufferCopiesAllFourPlanes) {
  copy_page_to_buffer(1, 2);
  const std::vector<std::uint8_t> screen = buffer(0);
  copy_buffer_to_buffer(2, 3);
  expect_registers_restored();
  EXPECT_EQ(buffer(3), page(1));
  EXPECT_EQ(buffer(0), screen);
  copy_buffer_to_buffer(3, 0);
  EXPECT_EQ(page(0), page(1));
}

TEST_F(Buffers, BufferZeroIsTheScreen) {
  copy_page_to_buffer(1, 0);
  EXPECT_EQ(page(0), page(1));
  std::fill(vram(), vram() + kPageBytes, 5);
  copy_buffer_to_page(0, 2);
  EXPECT_EQ(page(2), std::vector<std::uint8_t>(kPageBytes, 5));
  copy_page_to_buffer(0, 1);  // the screen into buffer 1
  EXPECT_EQ(buffer(1), std::vector<std::uint8_t>(kPageBytes, 5));
  // With the screen cleared, the fives expected below can only come from buffer 1.
  std::fill(vram(), vram() + kPageBytes, 0);
  copy_buffer_to_page(1, 0);
  EXPECT_EQ(page(0), std::vector<std::uint8_t>(kPageBytes, 5));
}

TEST_F(Buffers, NumbersBeyondThreeCopyNothing) {
  const std::vector<std::uint8_t> all(vram(), vram() + pc::kVideoMemoryBytes);
  copy_page_to_buffer(1, 4);
  copy_buffer_to_page(4, 2);
  copy_buffer_to_buffer(1, 9);
  copy_page_to_buffer(5, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(vram(), vram() + pc::kVideoMemoryBytes), all);
}

TEST_F(Buffers, WriteModeKeepsTheOtherBits) {
  // A word write sends the low byte, index 5, to 0x3CE and the high byte, 0x40, to 0x3CF.
  pc::outport(0x3CE, 0x4005);  // mode register: bit 6 set, write mode 0
  write_mode(1);
  EXPECT_EQ(read_register(0x3CE, 5), 0x41);
  write_mode(7);  // only bits 0-1 are the mode
  EXPECT_EQ(read_register(0x3CE, 5), 0x43);
  write_mode(0);
  EXPECT_EQ(read_register(0x3CE, 5), 0x40);
}

TEST_F(Buffers, StartAddress) {
  // 0x3E80 is 16000, where buffer 1 begins in each plane.
  set_start_addr(0x3E80);
  EXPECT_EQ(machine().start_address(), 0x3E80);
  EXPECT_EQ(read_register(0x3D4, 0x0C), 0x3E);
  EXPECT_EQ(read_register(0x3D4, 0x0D), 0x80);
}

}  // namespace
