// A platform call made with no machine ends the program, and its message names the call.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

TEST(NoMachineDeathTest, TheMessageNamesTheCall) {
  ASSERT_EQ(pc::Machine::current(), nullptr);
  EXPECT_DEATH(pc::bios_read_key(), "pc::bios_read_key called with no machine");
  EXPECT_DEATH(pc::outportb(0x388, 1), "pc::outportb called with no machine");
  EXPECT_DEATH(pc::raw_open("any"), "pc::raw_open called with no machine");
  EXPECT_DEATH(pc::getvect(8), "pc::getvect called with no machine");
}

}  // namespace
