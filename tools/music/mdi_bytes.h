#pragma once
// What the music compilers write: big-endian numbers, variable-length quantities and the FM
// settings of the player, and the limits of what it plays.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tools::mdi {

inline constexpr std::uint32_t kMaxSongBytes = 64000;  // the player reads no more of a file
inline constexpr std::uint32_t kMaxGap = 65535;        // its waits between events are 16-bit

inline std::string be(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

inline std::string vlq(std::uint32_t v) {
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return s;
}

inline std::string bytes_of(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// A sequencer-specific event of the FM settings: 1 a voice's timbre, 2 the mode, 3 the bend
// range.
inline std::string fm_event(int code, const std::string& data) {
  const std::string body = bytes_of({0x00, 0x00, 0x3F, code >> 8, code & 0xFF}) + data;
  return bytes_of({0xFF, 0x7F}) + vlq(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace tools::mdi
