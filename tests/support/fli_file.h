#pragma once
// Builds FLI animation files byte by byte for the player's tests and benchmark.
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

namespace fli_file {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

enum Type : std::uint16_t { colour = 11, lc = 12, black = 13, brun = 15, copy = 16 };

struct Chunk {
  std::uint16_t type;
  Bytes data;
  std::int64_t size = -1;  // the size field; -1: 6 + the data's length
};

inline Bytes frame(const std::vector<Chunk>& chunks, std::uint16_t magic = 0xF1FA,
                   int chunk_count = -1) {
  Bytes body;
  for (const Chunk& c : chunks) {
    bytes::append32(body, c.size >= 0 ? static_cast<std::uint32_t>(c.size)
                                      : static_cast<std::uint32_t>(c.data.size() + 6));
    bytes::append16(body, c.type);
    append(body, c.data);
  }
  Bytes f;
  bytes::append32(f, static_cast<std::uint32_t>(body.size() + 16));
  bytes::append16(f, magic);
  bytes::append16(f, chunk_count >= 0 ? static_cast<std::uint32_t>(chunk_count)
                                      : static_cast<std::uint32_t>(chunks.size()));
  f.resize(16, 0);
  append(f, body);
  return f;
}

// The 128-byte header and the frames; count is the header's number of frames.
inline Bytes file(const std::vector<Bytes>& frames, int count = -1, std::uint16_t speed = 0,
                  std::uint16_t magic = 0xAF11) {
  Bytes b;
  bytes::append32(b, 0);
  bytes::append16(b, magic);
  bytes::append16(b, count >= 0 ? static_cast<std::uint32_t>(count)
                                : static_cast<std::uint32_t>(frames.size()));
  bytes::append16(b, 320);
  bytes::append16(b, 200);
  bytes::append16(b, 8);
  bytes::append16(b, 0);
  bytes::append16(b, speed);
  b.resize(128, 0);
  for (const Bytes& f : frames) append(b, f);
  return b;
}

struct Rgb {
  std::uint8_t r, g, b;
};

// One packet: colours from entry skip on (count byte 0 when there are 256).
inline Bytes colour_packet(std::uint8_t skip, const std::vector<Rgb>& colours) {
  Bytes b{skip, static_cast<std::uint8_t>(colours.size() == 256 ? 0 : colours.size())};
  for (const Rgb& c : colours) b.insert(b.end(), {c.r, c.g, c.b});
  return b;
}
inline Bytes colour_chunk(const std::vector<Bytes>& packets) {
  Bytes b;
  bytes::append16(b, static_cast<std::uint32_t>(packets.size()));
  for (const Bytes& p : packets) append(b, p);
  return b;
}

// Run-length coding of a whole page, one line a row: runs of equal pixels (at least 3) and
// literal stretches, at most 127 each. counts false leaves every packet count 0.
inline Bytes brun_chunk(const std::uint8_t* page, bool counts = true) {
  Bytes b;
  for (int y = 0; y < 200; ++y) {
    const std::uint8_t* row = page + y * 320;
    Bytes packets;
    int n = 0;
    for (int x = 0; x < 320;) {
      int run = 1;
      while (x + run < 320 && run < 127 && row[x + run] == row[x]) ++run;
      if (run >= 3) {
        packets.push_back(static_cast<std::uint8_t>(run));
        packets.push_back(row[x]);
        x += run;
      } else {
        int lit = 0;
        while (x + lit < 320 && lit < 127) {
          int r = 1;
          while (x + lit + r < 320 && r < 3 && row[x + lit + r] == row[x + lit]) ++r;
          if (r >= 3) break;
          ++lit;
        }
        packets.push_back(static_cast<std::uint8_t>(-lit));
        packets.insert(packets.end(), row + x, row + x + lit);
        x += lit;
      }
      ++n;
    }
    b.push_back(counts ? static_cast<std::uint8_t>(n) : 0);
    append(b, packets);
  }
  return b;
}

// A line of a delta chunk: packets of (skip, bytes to copy) or (skip, -n, value).
struct LcPacket {
  std::uint8_t skip;
  std::int8_t size;
  Bytes bytes;  // size bytes when size >= 0, else one value
};
inline Bytes lc_chunk(std::uint16_t first, const std::vector<std::vector<LcPacket>>& lines,
                      int line_count = -1) {
  Bytes b;
  bytes::append16(b, first);
  bytes::append16(b, line_count >= 0 ? static_cast<std::uint32_t>(line_count)
                                     : static_cast<std::uint32_t>(lines.size()));
  for (const auto& line : lines) {
    b.push_back(static_cast<std::uint8_t>(line.size()));
    for (const LcPacket& p : line) {
      b.push_back(p.skip);
      b.push_back(static_cast<std::uint8_t>(p.size));
      append(b, p.bytes);
    }
  }
  return b;
}

}  // namespace fli_file
