#pragma once
#include "platform/requires_cxx20.h"
// The screen as a real-time host shows it: whether it changed since it was last shown, and its
// picture in RGB through the machine's own renderer, the one colour conversion of every host.
#include <cstdint>
#include <vector>

#include "platform/vga.h"

namespace pc {

class Machine;

// What the host last noted of the screen, and its picture.
class ScreenPicture {
 public:
  enum class Shows : std::uint8_t {
    nothing,  // the display is off, or in a mode the hosts do not draw: black
    picture,  // the 256-colour mode
    text,     // the text mode's characters
  };

  // Takes note of what the machine's screen shows now; true when that may differ from what was
  // noted before (always the first time). Cheaper than rendering: it compares the bytes and
  // colours the picture comes from.
  bool update(const Machine& machine);
  // The picture of the screen now (as noted by the last update): width() x height() x (r, g, b).
  void render(const Machine& machine);

  Shows shows() const { return shows_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::uint8_t* rgb() const { return rgb_.data(); }

 private:
  bool noted_ = false;
  Shows shows_ = Shows::nothing;
  int width_ = 0, height_ = 0;
  std::uint8_t dac_[768] = {};
  std::uint8_t characters_[kTextColumns * kTextRows] = {};
  std::vector<std::uint8_t> pixels_;  // the 256-colour screen's bytes from the start address
  std::vector<std::uint8_t> rgb_;
};

}  // namespace pc
