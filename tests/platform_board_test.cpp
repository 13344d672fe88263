// The board the devices sit on: the ports and events a device takes are the ones the machine asks
// it about, equal times run in the order taken, and a status the bus answers by itself between
// register writes is the one the device would have given.
#include <cstdint>
#include <vector>

#include "platform/fm.h"
#include "platform/machine/board.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

// A device of the test's own, on ports 0x300 to 0x301, with one event.
class Probe final : public pc::Device {
 public:
  Probe(pc::Board& board, int id, std::vector<int>& ran, std::uint16_t first = 0x300)
      : id_(id), ran_(ran), event_(board.take_events(*this)) {
    board.take_ports(*this, first, std::uint16_t(first + 1));
  }
  std::uint8_t read_port(std::uint16_t port, pc::MachineTime) override {
    return std::uint8_t(port == 0x300 ? 0x5A : stored_);
  }
  void write_port(std::uint16_t, std::uint8_t value, pc::MachineTime) override { stored_ = value; }
  void run_event() override {
    ran_.push_back(id_);
    event_.set(pc::kNever);
  }
  void schedule(pc::MachineTime t) { event_.set(t); }

 private:
  int id_;
  std::vector<int>& ran_;
  pc::EventTime event_;
  std::uint8_t stored_ = 0;
};

using BoardTest = MachineTest;

TEST_F(BoardTest, APortAnswersFromTheDeviceThatTookIt) {
  pc::Board board(machine(), host());
  std::vector<int> ran;
  Probe probe(board, 1, ran);
  EXPECT_EQ(board.read_port(0x300), 0x5A);
  board.write_port(0x301, 0x42);
  EXPECT_EQ(board.read_port(0x301), 0x42);
  // No device: the bus's lines float high and a write goes nowhere.
  board.write_port(0x302, 0x00);
  EXPECT_EQ(board.read_port(0x302), pc::kOpenBus);
  EXPECT_EQ(board.read_port(0xFFFF), pc::kOpenBus);
}

TEST_F(BoardTest, EventsOfEqualTimesRunInTheOrderTaken) {
  pc::Board board(machine(), host());
  std::vector<int> ran;
  Probe first(board, 1, ran), second(board, 2, ran, 0x310);
  EXPECT_EQ(board.next_event().time, pc::kNever);
  second.schedule(pc::MachineTime{500});
  first.schedule(pc::MachineTime{500});
  EXPECT_EQ(board.next_event().device, &first);
  // Setting an event time lowers the horizon: the machine cannot miss it.
  EXPECT_LE(board.scheduler.horizon(), pc::MachineTime{500});
  board.next_event().device->run_event();
  EXPECT_EQ(board.next_event().device, &second);
  board.next_event().device->run_event();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  // A host action at the same time comes after the devices.
  second.schedule(pc::MachineTime{700});
  board.scheduler.schedule(pc::MachineTime{700}, [] {});
  EXPECT_EQ(board.next_event().device, &second);
  EXPECT_EQ(board.next_event().time, pc::MachineTime{700});
}

TEST_F(BoardTest, APortTakenTwiceStopsTheMachineBeingBuilt) {
  pc::Board board(machine(), host());
  std::vector<int> ran;
  Probe probe(board, 1, ran);
  EXPECT_DEATH(Probe(board, 2, ran, 0x301), "a port taken twice");
}

void fm_write(std::uint8_t reg, std::uint8_t value) {
  pc::outportb(pc::kFmAddressPort, reg);
  pc::outportb(pc::kFmDataPort, value);
}

// The status read one read at a time while timer 1 runs out (0xFF: one count of 80 us): the
// bus answers the reads in a row itself, and the first read at or after the expiry sees it.
TEST_F(BoardTest, APolledStatusShowsItsTimerOnTheFirstReadAfterIt) {
  fm_write(4, 0x80);
  fm_write(2, 0xFF);
  fm_write(4, 0x01);
  const pc::MachineTime expiry = now() + pc::MachineTime::from_us(80);
  pc::MachineTime before, at;
  for (int i = 0; i < 200; ++i) {
    before = now();
    if (pc::inportb(pc::kFmAddressPort) & pc::kFmStatusTimer1) {
      at = now();
      break;
    }
  }
  ASSERT_NE(at, pc::MachineTime{}) << "the timer never expired";
  EXPECT_LT(before, expiry);
  EXPECT_GE(at, expiry);
  // The timer stopped, the status stays as it is: a write between the reads of a poll is seen by
  // the next one, and the IRQ reset clears it.
  fm_write(4, 0x00);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pc::inportb(pc::kFmAddressPort), pc::kFmStatusIrq | pc::kFmStatusTimer1);
  }
  fm_write(4, 0x80);
  EXPECT_EQ(pc::inportb(pc::kFmAddressPort), 0);
  EXPECT_EQ(pc::inportb(pc::kFmAddressPort), 0);
}

}  // namespace
