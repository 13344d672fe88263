// The FLI player: frames read one at a time, each chunk into a buffer of its own and decoded into
// the current page.
#include "lib/fli.h"

#include <cstring>

#include "lib/common.h"
#include "lib/fli_brun.h"
#include "lib/graph.h"
#include "lib/palette.h"
#include "lib/short_runs.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/memory.h"

namespace tessera {

std::uint8_t fli_head[kFliHeaderBytes];
std::uint16_t _frames = 0;
int _file_handle = -1;

namespace {

constexpr std::uint16_t kFileMagic = 0xAF11;
constexpr std::uint16_t kFrameMagic = 0xF1FA;
constexpr std::size_t kFrameHeaderBytes = 16;
constexpr std::size_t kChunkHeaderBytes = 6;
constexpr std::size_t kLongestChunk = 65535;
constexpr std::size_t kPage = kPageBytes;
constexpr std::size_t kRow = kPageWidth;
constexpr std::uint16_t kMaxDelay = 65535;
constexpr char kDelayMode = 'n';

enum ChunkType : std::uint16_t {
  kColour = 11,
  kLineDelta = 12,
  kBlack = 13,
  kRunLength = 15,
  kCopy = 16,
};

// Built from single bytes, so neither the alignment of p nor the host's byte order matters.
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t le32(const std::uint8_t* p) {
  return le16(p) | std::uint32_t{le16(p + 2)} << 16;
}

std::size_t smaller(std::size_t a, std::size_t b) {
  return a < b ? a : b;
}

// Reads and drops count bytes of the file.
void skip(std::size_t count) {
  std::uint8_t scratch[512];
  while (count > 0) {
    const long got = pc::raw_read(_file_handle, scratch, smaller(count, sizeof scratch));
    // The end of the file or a read error ends the skip, so a count larger than the file cannot
    // loop forever.
    if (got <= 0) return;
    count -= static_cast<std::size_t>(got);
  }
}

// A chunk's data as read from the file: size is what the read delivered, not what was asked.
class ChunkData {
 public:
  // Reading happens on construction, so the file moves past the chunk even when no buffer can be
  // had; size_ then stays 0 and the decoders find nothing to decode.
  explicit ChunkData(std::size_t length) {
    if (length == 0) return;
    data_ = static_cast<std::uint8_t*>(pc::far_alloc(length));
    if (data_ == nullptr) {
      skip(length);
      return;
    }
    const long got = pc::raw_read(_file_handle, data_, length);
    size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  ~ChunkData() { pc::far_free(data_); }
  ChunkData(const ChunkData&) = delete;
  ChunkData& operator=(const ChunkData&) = delete;

  std::size_t size() const { return size_; }
  // Subtracts instead of testing at + n, which could wrap; the first test keeps size_ - at from
  // going below 0.
  bool has(std::size_t at, std::size_t n) const { return at <= size_ && n <= size_ - at; }
  const std::uint8_t* at(std::size_t i) const { return data_ + i; }
  std::uint8_t byte(std::size_t i) const { return data_[i]; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Looked up anew for each chunk, so a hook that changes `_page_number` between frames redirects
// the next one.
std::uint8_t* page() {
  return page_pointer(_page_number);
}

// Runs and literal stretches are short (at most 128 bytes).
using detail::copy_short;
using detail::fill_short;

// A run of value, or a copy of bytes, written at pos and cut at the page's end.
inline void fill_at(std::uint8_t* pixels, std::size_t pos, std::uint8_t value, std::size_t n) {
  // Skips in a line delta can carry pos past the page; without the first test kPage - pos would
  // wrap to a huge count.
  if (pos < kPage) fill_short(pixels + pos, value, smaller(n, kPage - pos));
}

inline void copy_at(std::uint8_t* pixels, std::size_t pos, const std::uint8_t* from,
                    std::size_t n) {
  if (pos < kPage) copy_short(pixels + pos, from, smaller(n, kPage - pos));
}

std::int8_t signed_byte(std::uint8_t b) {
  return static_cast<std::int8_t>(b);
}

// delay_program takes 16 bits, so long waits are split: the highest speed, 65535, asks for 983025
// ms, which is 15 parts of 65535.
void wait_frame_delay(std::uint32_t milliseconds) {
  while (milliseconds > 0) {
    const std::uint16_t part = static_cast<std::uint16_t>(smaller(milliseconds, kMaxDelay));
    delay_program(part);
    milliseconds -= part;
  }
}

void close_file() {
  pc::raw_close(_file_handle);
  _file_handle = -1;
}

}  // namespace

void process_fli_palette(std::uint16_t length) {
  // The file is read here, before interrupts go off, so they are held off only while the colours
  // are set.
  const ChunkData chunk(length);
  // The packet count is not read: only the first packet is applied.
  std::size_t at = 2;
  if (!chunk.has(at, 2)) return;
  // Eight bits wide, so the entry wraps after 255: start 250 with count 10 sets 250 to 255, then 0
  // to 3.
  std::uint8_t index = chunk.byte(at);
  const unsigned count = chunk.byte(at + 1) == 0 ? 256 : chunk.byte(at + 1);
  at += 2;
  const pc::InterruptState saved = pc::save_and_disable();
  // Data that end early still set the colours whose three bytes are all there.
  for (unsigned c = 0; c < count && chunk.has(at, 3); ++c, at += 3, ++index) {
    set_palette(index, chunk.byte(at), chunk.byte(at + 1), chunk.byte(at + 2));
  }
  pc::restore(saved);
}

// Draws over the frame before: pixels that the lines and packets pass over keep their values, so
// the page must still hold that frame.
void process_fli_lc(std::uint16_t length) {
  const ChunkData chunk(length);
  if (!chunk.has(0, 4)) return;
  const unsigned first = le16(chunk.at(0));
  const unsigned lines = le16(chunk.at(2));
  std::uint8_t* pixels = page();
  std::size_t at = 4;
  for (unsigned line = 0; line < lines && first + line < kPageHeight; ++line) {
    std::size_t pos = (first + line) * kRow;
    if (!chunk.has(at, 1)) return;
    const unsigned packets = chunk.byte(at++);
    for (unsigned p = 0; p < packets; ++p) {
      if (!chunk.has(at, 2)) return;
      // The packet's first byte is a count of pixels to leave alone, relative to where the last
      // packet ended.
      pos += chunk.byte(at);
      const int s = signed_byte(chunk.byte(at + 1));
      at += 2;
      // The sign works the other way round from the run-length chunk: 3 copies the next three
      // bytes, while 0xFD (-3) repeats the next byte three times.
      if (s >= 0) {
        const std::size_t n = static_cast<std::size_t>(s);
        // The check of two bytes above keeps at within the size, so the subtraction cannot wrap. A
        // stretch cut short is drawn as far as it goes, then decoding ends.
        const std::size_t held = smaller(n, chunk.size() - at);
        copy_at(pixels, pos, chunk.at(at), held);
        if (held < n) return;
        at += n;
        pos += n;
      } else {
        if (!chunk.has(at, 1)) return;
        const std::size_t n = static_cast<std::size_t>(-s);
        fill_at(pixels, pos, chunk.byte(at++), n);
        pos += n;
      }
    }
  }
}

void process_fli_brun(std::uint16_t length) {
  const ChunkData chunk(length);
  detail::decode_brun(chunk.at(0), chunk.size(), page());
}

void process_fli_copy() {
  // Takes 64000 bytes whatever size the chunk's header gives; a short read fills only the top of
  // the page.
  const ChunkData chunk(kPage);
  if (chunk.size() > 0) std::memcpy(page(), chunk.at(0), smaller(chunk.size(), kPage));
}

std::uint8_t one_frame() {
  // Zeroed first, so that a header cut off before its magic fails the test below.
  std::uint8_t head[kFrameHeaderBytes] = {};
  pc::raw_read(_file_handle, head, sizeof head);
  if (le16(head + 4) != kFrameMagic) return 1;
  const unsigned chunks = le16(head + 6);
  for (unsigned c = 0; c < chunks; ++c) {
    // A header the file does not hold reads as type 0, which ends the frame.
    std::uint8_t chunk[kChunkHeaderBytes] = {};
    pc::raw_read(_file_handle, chunk, sizeof chunk);
    const std::uint32_t size = le32(chunk);
    // The size in the file counts the 6 header bytes; a smaller one gives 0 instead of wrapping. A
    // size of 70006 gives 70000 bytes of data, of which 65535 are decoded and 4465 skipped after
    // the switch.
    const std::size_t data = size > kChunkHeaderBytes ? size - kChunkHeaderBytes : 0;
    const auto length = static_cast<std::uint16_t>(smaller(data, kLongestChunk));
    switch (le16(chunk + 4)) {
      case kColour:
        process_fli_palette(length);
        break;
      case kLineDelta:
        process_fli_lc(length);
        break;
      case kBlack:
        clear_screen(0);
        // Leaves out the skip below: a black chunk is taken to have no data, and the copy has
        // already read its own.
        continue;
      case kRunLength:
        process_fli_brun(length);
        break;
      case kCopy:
        process_fli_copy();
        continue;
      default:
        return 1;
    }
    skip(data - length);
  }
  // Reached only when every chunk was handled, so a bad frame is not counted.
  ++_frames;
  return 0;
}

std::uint8_t fli_play(const char* name, char mode) {
  std::uint8_t stop = 0;
  _file_handle = pc::raw_open(name);
  if (_file_handle < 0) return kFliNoFile;
  _frames = 0;
  std::memset(fli_head, 0, sizeof fli_head);
  pc::raw_read(_file_handle, fli_head, sizeof fli_head);
  if (le16(fli_head + 4) != kFileMagic) {
    close_file();
    return kFliNotFli;
  }
  const std::uint16_t frames = le16(fli_head + 6);
  const std::uint16_t speed = le16(fli_head + 16);
  while (stop == 0) {
    // Each round runs in a fixed order: `_first`, the frame, `_second`, the delay, then the
    // question whether to stop.
    if (_first != nullptr) _first();
    if (one_frame() != 0) {
      close_file();
      return kFliBadFrame;
    }
    if (_second != nullptr) _second();
    if (mode == kDelayMode) wait_frame_delay(std::uint32_t{speed} * 15);
    if (_stop != nullptr) {
      stop = _stop();
      // Tested after the frame is drawn, so a header with a frame count of 0 still plays one frame
      // per pass.
      if (_frames >= frames) {
        _frames = 0;
        // The first frame starts right after the header; `_frames` goes back to 0 with the file
        // position, or every later frame would rewind again.
        pc::raw_seek(_file_handle, kFliHeaderBytes);
      }
    } else if (_frames >= frames) {
      stop = 1;
    }
  }
  close_file();
  return kFliDone;
}

}  // namespace tessera
