/*
 * Keeps a copy of what the screen is drawn from and compares it with the machine, so that a caller
 * can skip rendering an unchanged screen. update chooses between text, the 256-colour picture and
 * nothing, then takes in the colours and the characters or pixels. render asks the machine for RGB
 * directly and does not read those copies.
 */
#include "hosts/shared/screen_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace pc {

namespace {

// Copies `size` bytes from `from` to `to`; true when they differed.
bool take(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  if (std::memcmp(to, from, size) == 0) return false;
  std::memcpy(to, from, size);
  return true;
}

}  // namespace

bool ScreenPicture::update(const Machine& machine) {
  const bool on = machine.display_on();
  const Shows shows = machine.text_mode() && on                       ? Shows::text
                      : machine.video_mode() == kMode256Colours && on ? Shows::picture
                                                                      : Shows::nothing;
  const int width = machine.screen_width(), height = machine.screen_height();
  bool changed = !noted_ || shows != shows_ || width != width_ || height != height_;
  noted_ = true;
  shows_ = shows;
  width_ = width;
  height_ = height;
  if (shows == Shows::nothing) return changed;
  changed |= take(dac_, machine.dac(), sizeof dac_);
  if (shows == Shows::text) {
    // take stands first: after a true changed, || would skip the copy and leave old characters for
    // the next update to compare with.
    return take(characters_, machine.text_characters(), sizeof characters_) || changed;
  }
  // The screen begins at the CRT start address and wraps at the end of video memory.
  pixels_.resize(kScreenPixels);
  const std::uint8_t* vram = machine.video_memory();
  const std::uint32_t base = std::uint32_t(machine.start_address()) * 4 % kVideoMemoryBytes;
  const std::size_t first = std::min<std::size_t>(kScreenPixels, kVideoMemoryBytes - base);
  changed |= take(pixels_.data(), vram + base, first);
  // When the screen ends before video memory does, first is already kScreenPixels and this copies
  // nothing.
  changed |= take(pixels_.data() + first, vram, kScreenPixels - first);
  return changed;
}

void ScreenPicture::render(const Machine& machine) {
  width_ = machine.screen_width();
  height_ = machine.screen_height();
  rgb_.resize(std::size_t(width_) * std::size_t(height_) * 3);
  machine.render_screen(rgb_.data());
}

}  // namespace pc
