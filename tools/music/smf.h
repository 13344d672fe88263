#pragma once
// Standard MIDI Files as sequencers and notation programs write them, read into events with
// absolute times. The reader takes formats 0 and 1 (2, a set of separate patterns, is refused),
// any division in ticks per quarter note or in time code (frames per second and ticks per frame),
// running status (kept across meta and system-exclusive events, which a few writers rely on),
// and skips chunks of other kinds. It never reads past the data: a chunk, event or number that
// runs past its end is an error naming the track and the byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::smf {

inline constexpr std::uint8_t kMeta = 0xFF;
inline constexpr std::uint8_t kSysex = 0xF0;  // also 0xF7, the escape
inline constexpr std::uint8_t kMetaTempo = 0x51;
inline constexpr std::uint8_t kMetaTimeSignature = 0x58;
inline constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

struct Event {
  std::uint32_t tick = 0;   // from the song's start, in the file's division
  std::uint8_t status = 0;  // 0x80 to 0xEF a channel message, 0xF0 or 0xF7 sysex, 0xFF meta
  std::uint8_t data1 = 0;   // channel message: its data bytes (data2 0 for the one-byte ones);
  std::uint8_t data2 = 0;   // meta: data1 is the type
  std::string data;         // meta and sysex: their bytes
};

struct Track {
  std::vector<Event> events;   // without the end-of-track event
  std::uint32_t end_tick = 0;  // of its end-of-track, or of its last event when it has none
};

struct File {
  int format = 0;
  std::uint16_t division = 0;  // as in the header: bit 15 set for time code
  std::vector<Track> tracks;

  bool time_code() const { return (division & 0x8000) != 0; }
  // Time code: frames per second as the header gives them (24, 25, 29 for 29.97, 30) and
  // ticks per frame.
  int frames_per_second() const { return -static_cast<std::int8_t>(division >> 8); }
  int ticks_per_frame() const { return division & 0xFF; }
};

// Whether the bytes begin as a Standard MIDI File does.
bool looks_like_smf(std::string_view bytes);

// Reads the whole file; on bad input false with what is wrong and where in error.
bool read(std::string_view bytes, File& file, std::string& error);

}  // namespace tools::smf
