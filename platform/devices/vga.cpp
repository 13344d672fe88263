#include "platform/devices/vga.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/text_font.h"

namespace pc {

namespace {

// A frame is kPitHz / kFrameHz clocks, not a whole number: time is counted in clocks x kFrameHz,
// in which a frame is exactly kPitHz units and no rounding builds up from frame to frame.
constexpr std::uint64_t kFrameUnits = kPitHz;
// The vertical retrace takes the last twentieth of each frame (0.7 ms of 14.3).
constexpr std::uint64_t kRetraceShare = 20;
constexpr std::uint64_t kRetraceStart = kFrameUnits - kFrameUnits / kRetraceShare;
// The input status: the retrace bit, and bit 0 (the display is not drawing), set with it.
constexpr std::uint8_t kStatusInRetrace = kRetraceBit | 0x01;

bool in_retrace(MachineTime t) {
  return (t.clocks * kFrameHz) % kFrameUnits >= kRetraceStart;
}

std::uint8_t status_at(MachineTime t) {
  return in_retrace(t) ? kStatusInRetrace : 0x00;
}

// The first clock at which the retrace bit differs from its value at t.
MachineTime next_retrace_change(MachineTime t) {
  const std::uint64_t units = t.clocks * kFrameHz;
  const std::uint64_t frame = units / kFrameUnits;
  const std::uint64_t edge =
      in_retrace(t) ? (frame + 1) * kFrameUnits : frame * kFrameUnits + kRetraceStart;
  return MachineTime{(edge + kFrameHz - 1) / kFrameHz};
}

// The memory mode of the text mode (odd/even, no chain-4), and the graphics mode register of
// each mode as the BIOS sets it (256 colours in mode 0x13, odd/even in mode 3).
constexpr std::uint8_t kTextMemoryMode = 0x02;
constexpr std::uint8_t kGraphicsMode256Colours = 0x40, kGraphicsModeText = 0x10;

// A DAC component keeps 6 bits.
constexpr std::uint8_t kDacComponentBits = 0x3F;

// The BIOS loads the DAC's first 32 colours at a mode set: the 16 of the EGA, then 16 greys.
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

Vga::Vga(Board& board) : board_(board) {
  board.take_ports(*this, kVgaFirstPort, kVgaLastPort);
}

void Vga::set_mode(std::uint8_t mode) {
  mode_ = mode;
  std::memset(vram_.get(), 0, kVideoMemoryBytes);
  std::memset(seq_, 0, sizeof seq_);
  std::memset(gc_, 0, sizeof gc_);
  std::memset(crtc_, 0, sizeof crtc_);
  seq_[kMapMask] = kAllPlanes;
  seq_[kMemoryMode] = mode == kMode256Colours ? kChain4 : kTextMemoryMode;
  gc_[kGraphicsMode] = mode == kMode256Colours ? kGraphicsMode256Colours : kGraphicsModeText;
  std::memset(dac_, 0, sizeof dac_);
  std::memcpy(dac_, kDefaultColours, sizeof kDefaultColours);
  dac_write_ = dac_read_ = dac_write_part_ = dac_read_part_ = 0;
  std::memset(text_, ' ', sizeof text_);
  cursor_column_ = cursor_row_ = 0;
  text_written_ = false;
}

std::uint8_t Vga::read(std::uint16_t offset) {
  std::uint8_t* vram = vram_.get();
  if (seq_[kMemoryMode] & kChain4Bit) return vram[offset];
  const std::uint32_t base = std::uint32_t(offset) * kPlanes;
  for (int p = 0; p < kPlanes; ++p) latches_[p] = vram[base + p];
  return vram[base + (gc_[kReadMapSelect] & (kPlanes - 1))];
}

void Vga::write(std::uint16_t offset, std::uint8_t value) {
  std::uint8_t* vram = vram_.get();
  if (seq_[kMemoryMode] & kChain4Bit) {
    vram[offset] = value;
    return;
  }
  const std::uint32_t base = std::uint32_t(offset) * kPlanes;
  const std::uint8_t mask = seq_[kMapMask];
  const bool latched = (gc_[kGraphicsMode] & kWriteModeBits) == kWriteLatches;
  for (int p = 0; p < kPlanes; ++p) {
    if (mask & (1 << p)) vram[base + p] = latched ? latches_[p] : value;
  }
}

std::uint8_t Vga::read_port(std::uint16_t port, MachineTime now) {
  switch (port) {
    case kInputStatus:
      if (polling_status(now)) {
        board_.wait_until(next_retrace_change(now));
        now = board_.now;
      }
      return read_status(now);
    case kSequencerIndex:
      return seq_index_;
    case kSequencerData:
      return seq_[seq_index_ % kSequencerRegisters];
    case kDacReadIndex:
      return dac_read_;
    case kDacWriteIndex:
      return dac_write_;
    case kDacData: {
      const std::uint8_t value = dac_[dac_read_ * 3 + dac_read_part_];
      if (++dac_read_part_ == 3) {
        dac_read_part_ = 0;
        ++dac_read_;
      }
      return value;
    }
    case kGraphicsIndex:
      return gc_index_;
    case kGraphicsData:
      return gc_[gc_index_ % kGraphicsRegisters];
    case kCrtcIndex:
      return crtc_index_;
    case kCrtcData:
      return crtc_[crtc_index_ % kCrtcRegisters];
    default:
      return kOpenBus;
  }
}

void Vga::write_port(std::uint16_t port, std::uint8_t value, MachineTime) {
  switch (port) {
    case kSequencerIndex:
      seq_index_ = value;
      break;
    case kSequencerData:
      seq_[seq_index_ % kSequencerRegisters] = value;
      break;
    case kDacReadIndex:
      dac_read_ = value;
      dac_read_part_ = 0;
      break;
    case kDacWriteIndex:
      dac_write_ = value;
      dac_write_part_ = 0;
      break;
    case kDacData:
      dac_[dac_write_ * 3 + dac_write_part_] = value & kDacComponentBits;
      if (++dac_write_part_ == 3) {
        dac_write_part_ = 0;
        ++dac_write_;
      }
      break;
    case kGraphicsIndex:
      gc_index_ = value;
      break;
    case kGraphicsData:
      gc_[gc_index_ % kGraphicsRegisters] = value;
      break;
    case kCrtcIndex:
      crtc_index_ = value;
      break;
    case kCrtcData:
      crtc_[crtc_index_ % kCrtcRegisters] = value;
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

void Vga::render_rgb(std::uint8_t* out) const {
  if (!display_on()) {
    std::fill(out, out + kScreenPixels * 3, std::uint8_t{0});
    return;
  }
  // The 256 colours are expanded once, not once a pixel.
  std::uint8_t colours[kDacBytes];
  for (std::uint32_t i = 0; i < kDacBytes; ++i) colours[i] = dac_to_8bit(dac_[i]);
  const std::uint32_t base = std::uint32_t(start_address()) * kPlanes;
  for (std::uint32_t i = 0; i < kScreenPixels; ++i) {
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
      for (int y = 0; y < kCharHeight; ++y) {
        const std::uint8_t bits = printable ? kTextFont[c - kTextFontFirst][y] : 0;
        std::uint8_t* pixel = out + ((row * kCharHeight + y) * width + column * kCharWidth) * 3;
        for (int x = 0; x < kCharWidth; ++x, pixel += 3) {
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
