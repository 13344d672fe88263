#pragma once
// The VGA at ports 0x3C0 to 0x3DF (platform/vga.h): video memory and its CPU access, the DAC,
// the sequencer, graphics and CRT controller registers, the input status (vertical retrace at 70
// frames a second), the BIOS mode set and the screen as the host shows it.
#include <cstdint>
#include <memory>

#include "platform/machine/board.h"
#include "platform/vga.h"

namespace pc {

// Video memory for a new machine, zeroed: the process's own block (see platform/vga.h) unless
// another machine holds it, then a block of the machine's own. The deleter gives either back.
std::uint8_t* take_video_memory();
struct GiveBackVideoMemory {
  void operator()(std::uint8_t* memory) const;
};
// The process's block, whichever machine holds it.
std::uint8_t* process_video_memory();

class Vga final : public Device {
 public:
  explicit Vga(Board& board);

  // The BIOS mode set: memory cleared, registers and the DAC's first 32 colours as the mode
  // starts them.
  void set_mode(std::uint8_t mode);
  std::uint8_t mode() const { return mode_; }

  // CPU accesses at segment 0xA000 (see platform/vga.h).
  std::uint8_t read(std::uint16_t offset);
  void write(std::uint16_t offset, std::uint8_t value);

  // The registers' ports, and the input status. Reads of the status in quick succession that
  // keep finding the same value are a polling loop: the machine waits for the next change instead
  // of spinning through it a microsecond at a time.
  std::uint8_t read_port(std::uint16_t port, MachineTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, MachineTime now) override;

  std::uint8_t* memory() { return vram_.get(); }
  const std::uint8_t* memory() const { return vram_.get(); }
  const std::uint8_t* dac() const { return dac_; }
  bool display_on() const { return (seq_[kClockingMode] & kScreenOff) == 0; }
  void set_display_off(bool off) {
    seq_[kClockingMode] =
        off ? (seq_[kClockingMode] | kScreenOff) : (seq_[kClockingMode] & ~kScreenOff);
  }
  std::uint16_t start_address() const {
    return std::uint16_t(crtc_[kStartAddressHigh] << 8 | crtc_[kStartAddressLow]);
  }
  // 320 x 200 x (r, g, b) at 8 bits; black while the display is off.
  void render_rgb(std::uint8_t* out) const;

  // Text mode: what the program writes to standard output goes onto the screen as DOS's console
  // puts it there (line feed, carriage return, tab, backspace, wrapping at the end of a line and
  // scrolling at the bottom), 80 x 25 characters in attribute 7.
  bool text_mode() const { return mode_ == kTextMode; }
  void write_text(const char* text);
  const std::uint8_t* text() const { return text_; }   // kTextColumns x kTextRows characters
  bool text_written() const { return text_written_; }  // since the mode was set
  // The screen as the monitor shows it: 640 x 400 in text mode, else 320 x 200.
  int screen_width() const { return text_mode() ? kTextColumns * kCharWidth : kScreenWidth; }
  int screen_height() const { return text_mode() ? kTextRows * kCharHeight : kScreenHeight; }
  // screen_width() x screen_height() x (r, g, b); black while the display is off.
  void render_screen(std::uint8_t* out) const;

 private:
  bool polling_status(MachineTime now);
  std::uint8_t read_status(MachineTime now);
  void scroll_to_cursor();

  Board& board_;
  std::unique_ptr<std::uint8_t[], GiveBackVideoMemory> vram_{take_video_memory()};
  std::uint8_t dac_[kDacBytes] = {};
  std::uint8_t dac_write_ = 0, dac_write_part_ = 0, dac_read_ = 0, dac_read_part_ = 0;
  // The registers kept, a power of two of each kind: an index beyond wraps.
  static constexpr unsigned kSequencerRegisters = 8, kGraphicsRegisters = 16, kCrtcRegisters = 32;
  std::uint8_t seq_index_ = 0, seq_[kSequencerRegisters] = {};
  std::uint8_t gc_index_ = 0, gc_[kGraphicsRegisters] = {};
  std::uint8_t crtc_index_ = 0, crtc_[kCrtcRegisters] = {};
  std::uint8_t latches_[kPlanes] = {};
  std::uint8_t mode_ = kTextMode;
  std::uint8_t text_[kTextColumns * kTextRows] = {};
  int cursor_column_ = 0, cursor_row_ = 0;
  bool text_written_ = false;
  int last_status_ = -1;
  MachineTime last_status_time_;
  unsigned status_repeats_ = 0;
};

}  // namespace pc
