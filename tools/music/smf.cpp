/*
 * Turns the bytes of a Standard MIDI File into tracks of events whose delta times are summed to
 * absolute ticks. The free function read checks the header, then walks the chunks with one Reader.
 * For each track chunk it makes a TrackReader, which has its own Reader bounded to that chunk, and
 * afterwards skips the chunk itself, so the two positions stay independent. The first failure ends
 * the reading and travels up as false with its message in error. The caller's File is filled along
 * the way, so after a failure it may hold a header and some tracks.
 */
#include "tools/music/smf.h"

#include <cstddef>

namespace tools::smf {
namespace {

// Event::tick has 32 bits. The running sum is kept in 64, where adding a delta of at most 28 bits
// cannot wrap before the comparison with this limit.
constexpr std::uint32_t kMaxTick = 0xFFFFFFFFu;

std::string hex(unsigned v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(v >> 4) & 15] + kDigits[v & 15];
}

// For channel statuses, 0x80 to 0xEF, whose upper four bits give the kind: 0xC5 is followed by one
// data byte, 0x95 by two.
int data_bytes(std::uint8_t status) {
  const int kind = status >> 4;
  return kind == 0xC || kind == 0xD ? 1 : 2;
}

// Reads forward inside [at, end) of the file's bytes; every read checks the end first.
class Reader {
 public:
  // Positions count from the start of the whole file even when the range covers one chunk, so at()
  // can go straight into messages. The caller must keep at <= end <= bytes.size(): left() would
  // wrap if at passed end.
  Reader(std::string_view bytes, std::size_t at, std::size_t end)
      : bytes_(bytes), at_(at), end_(end) {}

  std::size_t at() const { return at_; }
  std::size_t left() const { return end_ - at_; }

  bool byte(std::uint8_t& b) {
    if (at_ >= end_) return false;
    b = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool peek(std::uint8_t& b) const {
    if (at_ >= end_) return false;
    b = static_cast<std::uint8_t>(bytes_[at_]);
    return true;
  }
  bool number(int size, std::uint32_t& v) {
    // Checked up front, so a number that does not fit leaves v and the position untouched.
    if (left() < static_cast<std::size_t>(size)) return false;
    v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool text(std::size_t n, std::string& out) {
    if (left() < n) return false;
    out.assign(bytes_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool skip(std::size_t n) {
    if (left() < n) return false;
    at_ += n;
    return true;
  }
  // A variable-length quantity: at most four bytes, 28 bits. 0 done, 1 past the end, 2 too long.
  int quantity(std::uint32_t& v) {
    // Seven bits a byte, highest first, with bit 7 set on all but the last: 0x81 0x48 gives 1 *
    // 128 + 72 = 200.
    v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!byte(b)) return 1;
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return 0;
    }
    return 2;
  }

 private:
  std::string_view bytes_;
  std::size_t at_;
  std::size_t end_;
};

class TrackReader {
 public:
  TrackReader(std::string_view bytes, std::size_t start, std::size_t end, int number)
      : in_(bytes, start, end), number_(number) {}

  bool read(Track& track, std::string& error) {
    std::uint64_t tick = 0;
    // 0 stands for no channel status yet; real ones start at 0x80.
    std::uint8_t running = 0;
    while (in_.left() > 0) {
      event_at_ = in_.at();
      std::uint32_t delta = 0;
      if (!quantity(delta, "a delta time", error)) return false;
      tick += delta;
      if (tick > kMaxTick) return fail("the track lasts more than 2^32 ticks", error);
      Event e;
      e.tick = static_cast<std::uint32_t>(tick);
      std::uint8_t b = 0;
      // Only peeked, because under running status this byte is already the first data byte and
      // must stay for data_byte to read. After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and
      // another 0x90 event with data1 0x3E.
      if (!in_.peek(b)) return fail("the track ends after a delta time, with no event", error);
      if (b & 0x80) {
        in_.byte(b);
        e.status = b;
      } else {
        if (running == 0)
          return fail("data byte " + hex(b) + " with no status before it (running status)", error);
        e.status = running;
      }
      if (e.status < 0xF0) {
        running = e.status;
        if (!data_byte(e.data1, error)) return false;
        if (data_bytes(e.status) == 2 && !data_byte(e.data2, error)) return false;
      } else if (e.status == 0xF0 || e.status == 0xF7) {
        std::uint32_t n = 0;
        if (!quantity(n, "a system-exclusive length", error)) return false;
        if (!in_.text(n, e.data)) return past_end("system-exclusive message", n, error);
      } else if (e.status == kMeta) {
        std::uint32_t n = 0;
        if (!in_.byte(e.data1)) return fail("the track ends inside a meta event", error);
        if (!quantity(n, "a meta event's length", error)) return false;
        if (!in_.text(n, e.data)) return past_end("meta event", n, error);
        if (e.data1 == kMetaEndOfTrack) {
          // Taken from this event's own tick, so silence after the last note counts in the track's
          // length.
          track.end_tick = e.tick;
          return true;  // what follows in the chunk is not played
        }
      } else {
        return fail("status " + hex(e.status) +
                        " is a system message, which does not belong in a MIDI file",
                    error);
      }
      track.events.push_back(std::move(e));
    }
    // Without its end-of-track event the track ends with its last event.
    track.end_tick = track.events.empty() ? 0 : track.events.back().tick;
    return true;
  }

 private:
  // Returns false in every case, so that callers can return its result directly.
  bool fail(const std::string& what, std::string& error) const {
    error = "track " + std::to_string(number_) + ", event at byte " + std::to_string(event_at_) +
            ": " + what;
    return false;
  }
  bool past_end(const char* what, std::uint32_t n, std::string& error) const {
    return fail(std::string("a ") + what + " of " + std::to_string(n) +
                    " bytes runs past the end of the track (" + std::to_string(in_.left()) +
                    " left)",
                error);
  }
  bool quantity(std::uint32_t& v, const char* what, std::string& error) {
    const int r = in_.quantity(v);
    if (r == 1) return fail(std::string("the track ends inside ") + what, error);
    if (r == 2) return fail(std::string(what) + " is longer than the 4 bytes of its kind", error);
    return true;
  }
  bool data_byte(std::uint8_t& b, std::string& error) {
    if (!in_.byte(b)) return fail("the track ends inside a channel message", error);
    if (b & 0x80)
      return fail("status " + hex(b) + " where a data byte of the message belongs", error);
    return true;
  }

  Reader in_;
  int number_;
  // File offset of the current event's delta time; messages point here, not at the byte that went
  // wrong.
  std::size_t event_at_ = 0;
};

}  // namespace

bool looks_like_smf(std::string_view bytes) {
  return bytes.substr(0, 4) == "MThd";
}

bool read(std::string_view bytes, File& file, std::string& error) {
  file = File{};
  Reader in(bytes, 0, bytes.size());
  std::string id;
  std::uint32_t length = 0, format = 0, tracks = 0, division = 0;
  if (!in.text(4, id) || id != "MThd") {
    error = "no Standard MIDI File: it does not begin with \"MThd\"";
    return false;
  }
  if (!in.number(4, length) || length < 6 || length > in.left()) {
    error = "the header chunk is cut short";
    return false;
  }
  // These reads cannot fail, since length is at least 6 and within what is left. Of a longer
  // header, say 8 bytes, the last 2 are skipped.
  in.number(2, format);
  in.number(2, tracks);
  in.number(2, division);
  in.skip(length - 6);
  if (format == 2) {
    error =
        "format 2 (separate patterns, one a track) is not played: save the song as format 0 "
        "or 1";
    return false;
  }
  if (format > 2) {
    error = "format " + std::to_string(format) + " is no Standard MIDI File format";
    return false;
  }
  if (tracks == 0) {
    error = "the header names no track";
    return false;
  }
  file.format = static_cast<int>(format);
  file.division = static_cast<std::uint16_t>(division);
  if (file.time_code()) {
    // The upper byte holds the frame rate negated: in 0xE728 it is -25, so 25 frames a second,
    // with 0x28 = 40 ticks in each.
    const int fps = file.frames_per_second();
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || file.ticks_per_frame() == 0) {
      error = "division " + std::to_string(division) +
              ": time code needs 24, 25, 29 or 30 frames a second and ticks in a frame";
      return false;
    }
  } else if (division == 0) {
    error = "division 0: a quarter note of no ticks";
    return false;
  }

  // Counts track chunks only. Each pass consumes at least the eight bytes of a chunk head or
  // returns, so the loop ends whatever number the header claims.
  while (file.tracks.size() < tracks) {
    const std::size_t chunk = in.at();
    std::uint32_t size = 0;
    if (!in.text(4, id) || !in.number(4, size)) {
      error = "the file ends after " + std::to_string(file.tracks.size()) + " of the " +
              std::to_string(tracks) + " tracks its header names";
      return false;
    }
    // Keeps the TrackReader's end inside the bytes and lets both skips below succeed.
    if (size > in.left()) {
      error = "the chunk at byte " + std::to_string(chunk) + " claims " + std::to_string(size) +
              " bytes; " + std::to_string(in.left()) + " are left in the file";
      return false;
    }
    if (id != "MTrk") {  // chunks of other kinds are skipped, as the standard asks
      in.skip(size);
      continue;
    }
    Track track;
    TrackReader reader(bytes, in.at(), in.at() + size, static_cast<int>(file.tracks.size()) + 1);
    if (!reader.read(track, error)) return false;
    file.tracks.push_back(std::move(track));
    // Moves by the chunk's size because the TrackReader may have stopped earlier, at an
    // end-of-track event.
    in.skip(size);
  }
  return true;
}

}  // namespace tools::smf
