#pragma once
// Drawing tests on the screen, page 0, with the rest of video memory as a guard: whatever writes
// past the page lands there and fails the test.
#include <algorithm>
#include <cstdint>

#include "lib/page.h"
#include "platform/vga.h"
#include "tests/support/machine_fixture.h"

class ScreenTest : public MachineTest {
 protected:
  static constexpr std::uint8_t kGuard = 0xA5;

  void SetUp() override {
    tessera::_page_number = 0;
    std::uint8_t* vm = pc::video_memory();
    std::fill(vm + tessera::kPageBytes, vm + pc::kVideoMemoryBytes, kGuard);
  }
  void TearDown() override {
    const std::uint8_t* vm = pc::video_memory();
    for (std::size_t i = tessera::kPageBytes; i < pc::kVideoMemoryBytes; ++i) {
      ASSERT_EQ(vm[i], kGuard) << "written past the page at " << i;
    }
  }
  static std::uint8_t* page() { return pc::video_memory(); }
  static void fill_page(std::uint8_t colour) {
    std::fill(page(), page() + tessera::kPageBytes, colour);
  }
};
