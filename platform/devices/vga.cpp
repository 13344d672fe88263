/*
 * Keeps video memory as one byte array in which pixel order is the same for both access styles:
 * chained offsets index it directly, while planar offset n and plane p mean byte 4n + p. Port
 * writes fill the register arrays that read, write and the renderers consult later, so a register
 * change shows at the next access or rendering. write_text keeps a separate character grid, which
 * render_screen draws in text mode. Retrace status is computed from the time alone; the polling
 * check adds a memory of the last read.
 */
#include "platform/devices/vga.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/text_font.h"

namespace pc {

namespace {

// A frame is kPitHz / kFrameHz clocks, not a whole number: time is counted in clocks x kFrameHz,
// in which a frame is exactly kPitHz units and no rounding builds up from frame to frame.
constexpr std::uint64_t kFrameUnits = kPitHz;
// The retrace is the last twentieth of a frame.
constexpr std::uint64_t kRetraceStart = kFrameUnits - kFrameUnits / 20;

bool in_retrace(MachineTime t) {
  return (t.clocks * kFrameHz) % kFrameUnits >= kRetraceStart;
}

std::uint8_t status_at(MachineTime t) {
  // Bit 3 reports vertical retrace and bit 0 a blanked display; here both change together.
  return in_retrace(t) ? 0x09 : 0x00;
}

const std::uint8_t kDefaultColours[32][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}, {0, 0, 0},    {5, 5, 5},
    {8, 8, 8},    {11, 11, 11}, {14, 14, 14}, {17, 17, 17}, {20, 20, 20}, {24, 24, 24},
    {28, 28, 28}, {32, 32, 32}, {36, 36, 36}, {40, 40, 40}, {45, 45, 45}, {50, 50, 50},
    {56, 56, 56}, {63, 63, 63}};

// One block for the life of the process, as the screen is at segment 0xA000 on the PC, so that
// pointers taken before a machine is made already refer to its screen.
std::uint8_t the_video_memory[kVideoMemoryBytes];
bool video_memory_taken = false;

}  // namespace

std::uint8_t* take_video_memory() {
  if (video_memory_taken) return new std::uint8_t[kVideoMemoryBytes]();
  video_memory_taken = true;
  // An earlier machine may have left its picture here.
  std::memset(the_video_memory, 0, kVideoMemoryBytes);
  return the_video_memory;
}

void GiveBackVideoMemory::operator()(std::uint8_t* memory) const {
  // The address tells the two kinds of block apart; the static one must not reach delete[].
  if (memory == the_video_memory) {
    video_memory_taken = false;
  } else {
    delete[] memory;
  }
}

std::uint8_t* process_video_memory() {
  return the_video_memory;
}

void Vga::set_mode(std::uint8_t mode) {
  mode_ = mode;
  std::memset(vram_.get(), 0, kVideoMemoryBytes);
  // Zero in seq_[1] also turns the display on.
  std::memset(seq_, 0, sizeof seq_);
  std::memset(gc_, 0, sizeof gc_);
  std::memset(crtc_, 0, sizeof crtc_);
  seq_[2] = 0x0F;
  // Bit 3 is chain-4: with it, read and write treat offsets as linear.
  seq_[4] = mode == 0x13 ? 0x0E : 0x02;
  gc_[5] = mode == 0x13 ? 0x40 : 0x10;
  std::memset(dac_, 0, sizeof dac_);
  std::memcpy(dac_, kDefaultColours, sizeof kDefaultColours);
  dac_write_ = dac_read_ = dac_write_part_ = dac_read_part_ = 0;
  std::memset(text_, ' ', sizeof text_);
  cursor_column_ = cursor_row_ = 0;
  text_written_ = false;
}

std::uint8_t Vga::read(std::uint16_t offset) {
  std::uint8_t* vram = vram_.get();
  if (seq_[4] & 0x08) return vram[offset];
  // Offset 10 covers bytes 40 to 43; with gc_[4] at 2 the result is byte 42, but all four go into
  // the latches for a later write.
  const std::uint32_t base = std::uint32_t(offset) * 4;
  for (int p = 0; p < 4; ++p) latches_[p] = vram[base + p];
  return vram[base + (gc_[4] & 3)];
}

void Vga::write(std::uint16_t offset, std::uint8_t value) {
  std::uint8_t* vram = vram_.get();
  if (seq_[4] & 0x08) {
    vram[offset] = value;
    return;
  }
  const std::uint32_t base = std::uint32_t(offset) * 4;
  const std::uint8_t mask = seq_[2];
  // Write mode 1 ignores the CPU's value and stores the latches from the last planar read, so one
  // read and one write copy up to four pixels.
  const bool latched = (gc_[5] & 3) == 1;
  for (int p = 0; p < 4; ++p) {
    if (mask & (1 << p)) vram[base + p] = latched ? latches_[p] : value;
  }
}

std::uint8_t Vga::read_port(std::uint16_t port) {
  switch (port) {
    case 0x3C4:
      return seq_index_;
    case 0x3C5:
      return seq_[seq_index_ & 7];
    case 0x3C7:
      return dac_read_;
    case 0x3C8:
      return dac_write_;
    case 0x3C9: {
      const std::uint8_t value = dac_[dac_read_ * 3 + dac_read_part_];
      if (++dac_read_part_ == 3) {
        dac_read_part_ = 0;
        // The 8-bit index wraps from 255 to 0, so the DAC offset stays within 767.
        ++dac_read_;
      }
      return value;
    }
    case 0x3CE:
      return gc_index_;
    case 0x3CF:
      return gc_[gc_index_ & 15];
    case 0x3D4:
      return crtc_index_;
    case 0x3D5:
      return crtc_[crtc_index_ & 31];
    default:
      return 0xFF;
  }
}

void Vga::write_port(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C4:
      seq_index_ = value;
      break;
    case 0x3C5:
      seq_[seq_index_ & 7] = value;
      break;
    case 0x3C7:
      dac_read_ = value;
      dac_read_part_ = 0;
      break;
    case 0x3C8:
      dac_write_ = value;
      dac_write_part_ = 0;
      break;
    case 0x3C9:
      // The DAC holds 6 bits a component: 0xFF is stored as 63.
      dac_[dac_write_ * 3 + dac_write_part_] = value & 0x3F;
      if (++dac_write_part_ == 3) {
        dac_write_part_ = 0;
        ++dac_write_;
      }
      break;
    case 0x3CE:
      gc_index_ = value;
      break;
    case 0x3CF:
      gc_[gc_index_ & 15] = value;
      break;
    case 0x3D4:
      crtc_index_ = value;
      break;
    case 0x3D5:
      crtc_[crtc_index_ & 31] = value;
      break;
    default:
      break;
  }
}

// Call before read_status, which records the value and time compared here. The first read has
// nothing to match, the next three match and the fourth read returns true, after which the count
// starts again.
bool Vga::polling_status(MachineTime now) {
  constexpr MachineTime kPollGap = MachineTime::from_us(100);
  const bool polling = status_at(now) == last_status_ && now - last_status_time_ < kPollGap;
  status_repeats_ = polling ? status_repeats_ + 1 : 0;
  if (status_repeats_ < 3) return false;
  status_repeats_ = 0;
  return true;
}

std::uint8_t Vga::read_status(MachineTime now) {
  const std::uint8_t value = status_at(now);
  last_status_ = value;
  last_status_time_ = now;
  return value;
}

// The first clock at which the retrace bit differs from its value at t.
MachineTime Vga::next_retrace_change(MachineTime t) {
  const std::uint64_t units = t.clocks * kFrameHz;
  const std::uint64_t frame = units / kFrameUnits;
  const std::uint64_t edge =
      in_retrace(t) ? (frame + 1) * kFrameUnits : frame * kFrameUnits + kRetraceStart;
  // Rounds up, because a clock too early would still show the old value. At 70 frames a second an
  // edge at unit 1000 gives 15: 14 clocks are 980 units, 15 are 1050.
  return MachineTime{(edge + kFrameHz - 1) / kFrameHz};
}

void Vga::render_rgb(std::uint8_t* out) const {
  if (!display_on()) {
    std::fill(out, out + 320 * 200 * 3, std::uint8_t{0});
    return;
  }
  // The 256 colours are expanded once, not once a pixel.
  std::uint8_t colours[768];
  for (int i = 0; i < 768; ++i) colours[i] = dac_to_8bit(dac_[i]);
  const std::uint32_t base = std::uint32_t(start_address()) * 4;
  for (std::uint32_t i = 0; i < 320 * 200; ++i) {
    // A picture that runs past the end of video memory continues at its beginning.
    const std::uint8_t* rgb = colours + 3 * vram_[(base + i) % kVideoMemoryBytes];
    for (int c = 0; c < 3; ++c) out[3 * i + c] = rgb[c];
  }
}

void Vga::write_text(const char* text) {
  if (!text_mode()) return;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<std::uint8_t>(*p);
    if (c == '\n') {
      // Standard output in text mode: a line feed goes out as CR LF.
      cursor_column_ = 0;
      ++cursor_row_;
    } else if (c == '\r') {
      cursor_column_ = 0;
    } else if (c == '\b') {
      if (cursor_column_ > 0) --cursor_column_;
    } else if (c == '\t') {
      // Column 10 goes to 16; from 75 the tab reaches 80, where the next character wraps.
      cursor_column_ = std::min(kTextColumns, (cursor_column_ / 8 + 1) * 8);
    } else if (c != '\a') {
      // The wrap waits for the next character, so 80 characters and a line feed move down one row,
      // not two.
      if (cursor_column_ == kTextColumns) {
        cursor_column_ = 0;
        ++cursor_row_;
      }
      // The wrap may have moved the cursor below the last row, outside text_.
      scroll_to_cursor();
      text_[cursor_row_ * kTextColumns + cursor_column_++] = c;
      text_written_ = true;
    }
    scroll_to_cursor();
  }
}

void Vga::scroll_to_cursor() {
  // The cursor moves down at most one row between calls, so scrolling by one row suffices.
  if (cursor_row_ < kTextRows) return;
  std::memmove(text_, text_ + kTextColumns, kTextColumns * (kTextRows - 1));
  std::memset(text_ + kTextColumns * (kTextRows - 1), ' ', kTextColumns);
  cursor_row_ = kTextRows - 1;
}

void Vga::render_screen(std::uint8_t* out) const {
  if (!text_mode()) {
    render_rgb(out);
    return;
  }
  const int width = screen_width(), height = screen_height();
  if (!display_on()) {
    std::fill(out, out + width * height * 3, std::uint8_t{0});
    return;
  }
  // Attribute 7: light grey (colour 7) on black (colour 0), through the DAC.
  std::uint8_t ink[3], paper[3];
  for (int c = 0; c < 3; ++c) {
    ink[c] = dac_to_8bit(dac_[7 * 3 + c]);
    paper[c] = dac_to_8bit(dac_[c]);
  }
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const int c = text_[row * kTextColumns + column];
      // The characters outside printable ASCII show as blanks: the font has no others.
      const bool printable = c >= kTextFontFirst && c < kTextFontFirst + kTextFontGlyphs;
      for (int y = 0; y < 16; ++y) {
        const std::uint8_t bits = printable ? kTextFont[c - kTextFontFirst][y] : 0;
        // Row 1, column 2, y 3 starts at pixel 19 * 640 + 16, which is byte 36528.
        std::uint8_t* pixel = out + ((row * 16 + y) * width + column * 8) * 3;
        for (int x = 0; x < 8; ++x, pixel += 3) {
          const std::uint8_t* colour = (bits & (0x80 >> x)) ? ink : paper;
          pixel[0] = colour[0];
          pixel[1] = colour[1];
          pixel[2] = colour[2];
        }
      }
    }
  }
}

}  // namespace pc
