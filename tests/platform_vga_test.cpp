// The VGA: modes, the DAC, planes and latches, the CRT start address and the retrace status.
#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/devices/text_font.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/vga.h"
#include "tests/support/machine_fixture.h"

namespace {

// Drives the display as a program would, through ports, BIOS calls and console output, then checks
// video memory, the trace, rendered pixels or machine time. VgaTest enters mode 0x13 before each
// test, so that mode set is already in the trace when a body starts; TextScreenTest sets no mode,
// and its tests ask for mode 3 first. Register state carries over between statements: an index
// write picks what the next data access reaches, so the order of port calls matters.
class VgaTest : public MachineTest {
 protected:
  void SetUp() override { pc::bios_set_video_mode(0x13); }
};

TEST_F(VgaTest, ModeSetsClearTheScreenAndAreTraced) {
  pc::video_memory()[100] = 7;
  pc::bios_set_video_mode(3);
  EXPECT_EQ(machine().video_mode(), 3);
  EXPECT_EQ(screen()[100], 0);
  const auto lines = trace_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" mode 0x13"), std::string::npos);
  EXPECT_NE(lines[1].find(" mode 0x03"), std::string::npos);
}

TEST_F(VgaTest, DacIndexAdvancesAfterEveryThirdByte) {
  pc::outportb(0x3C8, 254);
  // Nine bytes fill three entries: 254 takes 1, 2, 3, then 255 takes 4, 5, 0xFF, then 0 takes 7,
  // 8, 9. Of 0xFF the low six bits are kept, 0x3F.
  const std::uint8_t values[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9};  // the third entry wraps to 0
  for (std::uint8_t v : values) pc::outportb(0x3C9, v);
  EXPECT_EQ(dac()[254 * 3 + 0], 1);
  EXPECT_EQ(dac()[255 * 3 + 2], 0x3F);  // six bits
  EXPECT_EQ(dac()[0], 7);
  pc::outportb(0x3C7, 255);
  std::uint8_t back[6];
  for (auto& b : back) b = pc::inportb(0x3C9);
  EXPECT_EQ(std::vector<int>(back, back + 6), (std::vector<int>{4, 5, 0x3F, 7, 8, 9}));
}

TEST_F(VgaTest, ChainFourIsThePlainScreen) {
  pc::vga_write(320 * 10 + 5, 42);
  EXPECT_EQ(screen()[320 * 10 + 5], 42);
  EXPECT_EQ(pc::vga_read(320 * 10 + 5), 42);
}

TEST_F(VgaTest, PlanarAccessGoesThroughMapMaskReadMapAndLatches) {
  // A word write puts the low byte in the index port and the high byte in the data port after it,
  // so 0x0604 stores 6 in register 4. That turns chain four off, and address 10 now means byte 10
  // of each plane, kept at vram[40] to vram[43].
  pc::outport(0x3C4, 0x0604);  // memory mode 0x06
  pc::outport(0x3C4, 0x0502);  // planes 0 and 2
  pc::vga_write(10, 0xAB);
  std::uint8_t* vram = pc::video_memory();
  EXPECT_EQ(vram[40], 0xAB);
  EXPECT_EQ(vram[41], 0);
  EXPECT_EQ(vram[42], 0xAB);
  vram[41] = 0x11;
  pc::outport(0x3CE, 0x0104);  // read map 1
  // The read returns plane 1 but loads the latches from all four planes, so it has to come after
  // the direct store to vram[41] and before the write at 20.
  EXPECT_EQ(pc::vga_read(10), 0x11);
  // Write mode 1 stores the latches of that read into every enabled plane.
  pc::outport(0x3CE, 0x4105);
  pc::outport(0x3C4, 0x0F02);
  pc::vga_write(20, 0);
  EXPECT_EQ(std::vector<int>(vram + 80, vram + 84), (std::vector<int>{0xAB, 0x11, 0xAB, 0}));
  // Chain four is back on: address 81 is plainly vram[81] again, the copy of plane 1's latch.
  pc::outport(0x3C4, 0x0E04);
  EXPECT_EQ(pc::vga_read(81), 0x11);
}

TEST_F(VgaTest, RegistersReadBackAndStartAddressAndDisplay) {
  pc::outport(0x3D4, 0x120C);
  pc::outport(0x3D4, 0x340D);
  EXPECT_EQ(machine().start_address(), 0x1234);
  pc::outportb(0x3CE, 5);
  EXPECT_EQ(pc::inportb(0x3CF), 0x40);
  EXPECT_TRUE(machine().display_on());
  pc::bios_display_off(true);
  EXPECT_FALSE(machine().display_on());
  pc::bios_display_off(false);
  EXPECT_TRUE(machine().display_on());
}

TEST_F(VgaTest, RenderShowsTheScreenThroughTheDac) {
  pc::outportb(0x3C8, 9);
  for (std::uint8_t v : {63, 0, 32}) pc::outportb(0x3C9, v);
  pc::video_memory()[1] = 9;
  std::vector<std::uint8_t> rgb(320 * 200 * 3);
  machine().render_rgb(rgb.data());
  // Pixel 1 is bytes 3 to 5. Six-bit levels spread over the full eight-bit range: 63 gives 255,
  // and 32 gives 130 where a plain shift by two would give 128.
  EXPECT_EQ(std::vector<int>(rgb.begin() + 3, rgb.begin() + 6), (std::vector<int>{255, 0, 130}));
  pc::bios_display_off(true);
  machine().render_rgb(rgb.data());
  EXPECT_EQ(rgb[3], 0);
}

TEST_F(VgaTest, RetraceIsOneTwentiethOfEachSeventiethOfASecond) {
  int in = 0;
  const int samples = 7000;
  for (int i = 0; i < samples; ++i) {
    advance_us(137);  // not a divisor of the frame
    if (pc::inportb(0x3DA) & 0x08) ++in;
  }
  EXPECT_NEAR(double(in) / samples, 1.0 / 20, 0.01);
}

TEST_F(VgaTest, PollingTheRetraceCostsMachineTimeNotLoops) {
  for (int frame = 0; frame < 3; ++frame) {
    int reads = 0;
    while (pc::inportb(0x3DA) & 0x08) ++reads;
    // The loop above has left any retrace, so this wait runs through the display part, up to 19/20
    // of a frame or about 13571 us. At a microsecond or so a read that would take thousands of
    // reads; the limit of ten holds only if polling itself moves the clock on.
    const std::uint64_t start = now_us();
    while ((pc::inportb(0x3DA) & 0x08) == 0) ++reads;
    const std::uint64_t took = now_us() - start;
    EXPECT_LE(reads, 10);
    EXPECT_GT(took, 10000u);  // most of a frame
    EXPECT_LE(took, 1000000u / 70);
  }
  // Two reads in a row in the retrace do not jump.
  const std::uint64_t before = now_us();
  EXPECT_NE(pc::inportb(0x3DA) & 0x08, 0);
  EXPECT_LE(now_us() - before, 5u);
}

}  // namespace

// The text mode's font: every printable ASCII character has a glyph of its own.
TEST(TextFont, HasAll95PrintableGlyphsEachItsOwn) {
  ASSERT_EQ(pc::kTextFontFirst, 0x20);
  ASSERT_EQ(pc::kTextFontGlyphs, 95);
  std::set<std::vector<std::uint8_t>> seen;
  for (int i = 0; i < pc::kTextFontGlyphs; ++i) {
    const std::vector<std::uint8_t> rows(pc::kTextFont[i], pc::kTextFont[i] + 16);
    int ink = 0;
    for (std::uint8_t r : rows) ink += std::popcount(r);
    if (i == 0) {
      EXPECT_EQ(ink, 0) << "space";
    } else {
      EXPECT_GT(ink, 0) << char(0x20 + i);
    }
    EXPECT_TRUE(seen.insert(rows).second) << char(0x20 + i) << " looks like another";
  }
  // The font's own strokes: the bar of '|' and the middle of 'H' at their rows.
  EXPECT_EQ(pc::kTextFont['H' - 0x20][8], 0x7E);
  EXPECT_EQ(pc::kTextFont['|' - 0x20][8], 0x08);
}

class TextScreenTest : public MachineTest {
 protected:
  // The rows are 80 bytes each with no terminator between them, so the length is given.
  std::string row(int r) {
    return std::string(reinterpret_cast<const char*>(machine().text_characters()) + r * 80, 80);
  }
  static std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
};

TEST_F(TextScreenTest, StandardOutputGoesOntoTheScreenAsTheConsolePutsIt) {
  const struct {
    const char* what;
    std::vector<std::string> writes;
    std::vector<std::string> rows;  // from the top; the rest blank
  } cases[] = {
      {"lines", {"one\n", "two"}, {"one", "two"}},
      {"carriage return and backspace", {"abc\rX", "Y\b\b\bZ"}, {"ZYc"}},
      {"tab stops", {"a\tb\t\tc"}, {"a       b               c"}},
      {"a bell is not shown", {"a\ab"}, {"ab"}},
      {"wrapping", {std::string(80, 'x') + "yz"}, {std::string(80, 'x'), "yz"}},
      {"a full line then a line feed", {std::string(80, 'w') + "\nv"}, {std::string(80, 'w'), "v"}},
  };
  for (const auto& c : cases) {
    // The mode set blanks the screen and homes the cursor between cases, while writes within a
    // case go on from the cursor: after abc, return and X, the Y lands in column 1, three
    // backspaces stop at column 0, and Z makes ZYc.
    pc::bios_set_video_mode(3);
    for (const std::string& w : c.writes) pc::write_stdout(w.c_str());
    // Comparing every row also shows that a line feed after 80 characters skips no row: the wrap
    // waits for the next character, so v stands in row 1.
    for (int r = 0; r < pc::kTextRows; ++r) {
      const std::string expected = r < int(c.rows.size()) ? c.rows[r] : "";
      EXPECT_EQ(row(r), padded(expected)) << c.what << ", row " << r;
    }
    EXPECT_TRUE(machine().text_written()) << c.what;
  }
}

TEST_F(TextScreenTest, ScrollsAtTheBottomAndClearsOnAModeSet) {
  pc::bios_set_video_mode(3);
  for (int i = 0; i < 30; ++i) pc::write_stdout(("line " + std::to_string(i) + "\n").c_str());
  // 30 lines and the cursor on a 31st: lines 6 to 29 stay, the last row is blank.
  EXPECT_EQ(row(0), padded("line 6"));
  EXPECT_EQ(row(23), padded("line 29"));
  EXPECT_EQ(row(24), padded(""));
  pc::bios_set_video_mode(0x13);
  pc::write_stdout("in graphics mode the console draws nothing here\n");
  pc::bios_set_video_mode(3);
  EXPECT_FALSE(machine().text_written());
  EXPECT_EQ(row(0), padded(""));
}

TEST_F(TextScreenTest, RendersLightGreyGlyphsOnBlackAt640By400) {
  pc::bios_set_video_mode(3);
  EXPECT_EQ(machine().screen_width(), 640);
  EXPECT_EQ(machine().screen_height(), 400);
  pc::write_stdout("\n  H");
  std::vector<std::uint8_t> rgb(640 * 400 * 3);
  machine().render_screen(rgb.data());
  // 'H' in column 2 of row 1: its cell's pixels are the glyph's bits.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::size_t i = ((16 + y) * 640 + 16 + x) * 3;
      const bool ink = pc::kTextFont['H' - 0x20][y] & (0x80 >> x);
      EXPECT_EQ(rgb[i], ink ? 0xAA : 0) << x << "," << y;
      EXPECT_EQ(rgb[i + 2], ink ? 0xAA : 0) << x << "," << y;
    }
  }
  // Counting lit pixels over the whole picture catches stray ink outside the cell, a drawn cursor
  // included.
  int lit = 0;
  for (std::size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] != 0;
  int glyph = 0;
  for (std::uint8_t r : pc::kTextFont['H' - 0x20]) glyph += std::popcount(r);
  EXPECT_EQ(lit, glyph) << "nothing else is drawn";
  pc::bios_set_video_mode(0x13);
  EXPECT_EQ(machine().screen_width(), 320);
  EXPECT_EQ(machine().screen_height(), 200);
}
