/*
 * Builds a FLI animation of 320 x 200 frames in memory. Each frame is coded whole, never as a
 * difference from the one before, and carries a palette only when that changes. Sizes and counts
 * come before the data they describe, so room is reserved first and the values are written in
 * afterwards.
 */
#include "tools/core/fli_writer.h"

#include <cstring>

namespace tools {
namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr std::uint16_t kFileMagic = 0xAF11, kFrameMagic = 0xF1FA;
constexpr std::uint16_t kColourChunk = 11, kRunChunk = 15, kCopyChunk = 16;
constexpr std::size_t kHeaderBytes = 128, kFrameHeaderBytes = 16, kChunkHeaderBytes = 6;
constexpr int kLongestPacket = 127;  // a signed count byte

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first over bytes that must already exist; bits above the sixteenth are
// dropped.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

// One line: packets of a positive count and one colour for runs, a negative count and the
// colours for the rest; the line starts with its packet count (at most 214 for 320 pixels).
void code_line(const std::uint8_t* row, Bytes& out) {
  const std::size_t count_at = out.size();
  out.push_back(0);
  int packets = 0;
  int x = 0;
  while (x < kWidth) {
    int run = 1;
    while (x + run < kWidth && run < kLongestPacket && row[x + run] == row[x]) ++run;
    // A run that reaches the line's end is coded as a run even when it is one or two long.
    // Otherwise a run under three goes to the literals, which then always take at least one
    // colour, so x advances.
    if (run >= 3 || x + run == kWidth) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(row[x]);
      x += run;
    } else {
      // Literal colours up to the next run of three.
      int n = 0;
      while (x + n < kWidth && n < kLongestPacket &&
             !(x + n + 2 < kWidth && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]))
        ++n;
      // The row 5 5 5 5 1 2 9 9 9 gives 4 5, then 254 1 2 (254 being -2 as a byte), then a run of
      // 9.
      out.push_back(static_cast<std::uint8_t>(-n));
      out.insert(out.end(), row + x, row + x + n);
      x += n;
    }
    ++packets;
  }
  out[count_at] = static_cast<std::uint8_t>(packets);
}

// The stored size includes the six header bytes: a palette chunk holds 4 + 768 bytes and records
// 778.
void chunk(Bytes& frame, std::uint16_t type, const Bytes& data) {
  const std::size_t at = frame.size();
  frame.resize(at + kChunkHeaderBytes);
  put32(frame, at, static_cast<std::uint32_t>(kChunkHeaderBytes + data.size()));
  put16(frame, at + 4, type);
  frame.insert(frame.end(), data.begin(), data.end());
}

}  // namespace

Bytes fli_file(const std::vector<FliFrame>& frames, std::uint16_t speed) {
  Bytes file(kHeaderBytes, 0);
  const std::array<std::uint8_t, 768>* shown = nullptr;
  for (const FliFrame& f : frames) {
    Bytes frame(kFrameHeaderBytes, 0);
    std::uint16_t chunks = 0;
    if (shown == nullptr || *shown != f.palette) {
      // One packet of all 256 colours: skip 0, count 0.
      Bytes colours{1, 0, 0, 0};
      colours.insert(colours.end(), f.palette.begin(), f.palette.end());
      chunk(frame, kColourChunk, colours);
      ++chunks;
      // Points into frames, which outlives the loop, so no palette is copied.
      shown = &f.palette;
    }
    Bytes coded;
    for (int y = 0; y < kHeight; ++y) code_line(f.pixels.data() + y * kWidth, coded);
    // A line of one colour takes 7 bytes (runs of 127, 127 and 66), but noisy pictures can outgrow
    // the raw 64000, which are then stored as they are.
    if (coded.size() < f.pixels.size())
      chunk(frame, kRunChunk, coded);
    else
      chunk(frame, kCopyChunk, f.pixels);
    ++chunks;
    put32(frame, 0, static_cast<std::uint32_t>(frame.size()));
    put16(frame, 4, kFrameMagic);
    put16(frame, 6, chunks);
    file.insert(file.end(), frame.begin(), frame.end());
  }
  // The total counts the 128-byte header too.
  put32(file, 0, static_cast<std::uint32_t>(file.size()));
  put16(file, 4, kFileMagic);
  put16(file, 6, static_cast<std::uint32_t>(frames.size()));
  put16(file, 8, kWidth);
  put16(file, 10, kHeight);
  put16(file, 12, 8);
  put16(file, 16, speed);
  return file;
}

}  // namespace tools
