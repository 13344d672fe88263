// Standard MIDI Files made into music files: the reader's refusals of malformed files, the events
// written for notes, programs, drums, controllers and bends, what is reported dropped, the bank's
// timbres as the chip plays them, make-music's interface, and a song played by render-mdi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/midi.h"
#include "platform/fm_synth.h"
#include "tests/support/midi_fixture.h"
#include "tests/support/scratch.h"
#include "tools/music/gm_bank.h"
#include "tools/music/midi_import.h"
#include "tools/music/score.h"
#include "tools/music/smf.h"

namespace {

using namespace std::string_literals;

// ---- Small MIDI files ----------------------------------------------------------------------

std::string bytes(std::initializer_list<int> list) {
  // The values go in one at a time so that zero bytes survive: a string built from a plain literal
  // would stop at the first of them. Each value is 0 to 255.
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// The low n bytes of v, most significant first, the order in which MIDI files keep their
// fixed-size numbers. be(500000, 3) is 0x07A120 and gives 07 A1 20. Bits above the n bytes fall
// away, and n may be 4 at most, since a larger shift would pass the width of v.
std::string be(std::uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  return s;
}

// A variable-length number: seven bits to a byte, high groups first, with bit 7 set on each byte
// but the last. It is built from the end, the later groups going in at the front: 200000 gives 8C
// 9A 40. Zero still gives one byte. Values up to 0x0FFFFFFF fit the four bytes the format allows.
std::string vlq(std::uint32_t v) {
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return s;
}

// An event after a delta time.
std::string at(std::uint32_t delta, std::initializer_list<int> event) {
  // Nothing is compressed here: the status byte is the first of the list. A test that wants
  // running status passes a list that begins with a data byte, as {62, 90} does in the first
  // reader test.
  return vlq(delta) + bytes(event);
}
// Channels count from 0 in these helpers and from 1 in the reports, so channel 9 here is the drum
// channel, 10 in the messages. The default velocity of 100, at the default channel volume of 100,
// comes out as 106 in the expected notes.
std::string on(std::uint32_t delta, int channel, int key, int velocity = 100) {
  return at(delta, {0x90 | channel, key, velocity});
}
// A real note off with release velocity 0, not a note on of velocity 0.
std::string off(std::uint32_t delta, int channel, int key) {
  return at(delta, {0x80 | channel, key, 0});
}
// The numbers the tests lean on are 6 and 38 (data entry), 7 (volume), 11 (expression), 64 (the
// pedal), 98 to 101 (parameter selection) and 121 (reset all controllers).
std::string cc(std::uint32_t delta, int channel, int number, int value) {
  return at(delta, {0xB0 | channel, number, value});
}
// Programs count from 0 as in the file's bytes. The reports and the timbre sheets count from 1, so
// program(0, 3, 40) is "channel 4, program 41".
std::string program(std::uint32_t delta, int channel, int p) {
  return at(delta, {0xC0 | channel, p});
}
// A 14-bit value sent low seven bits first: the centre, 0x2000, goes out as 00 40, full up is
// 0x3FFF and full down 0.
std::string bend(std::uint32_t delta, int channel, int value) {
  return at(delta, {0xE0 | channel, value & 0x7F, value >> 7});
}
// The length is itself a variable-length number and counts the data only, so a meta event with no
// data still carries a zero byte for it.
std::string meta(std::uint32_t delta, int type, const std::string& data) {
  return vlq(delta) + bytes({0xFF, type}) + vlq(static_cast<std::uint32_t>(data.size())) + data;
}
// Microseconds a quarter note in three bytes, so at most 16777215; 500000 is 120 quarters a
// minute.
std::string tempo(std::uint32_t delta, std::uint32_t us) {
  return meta(delta, 0x51, be(us, 3));
}
// The delta lets a track last beyond its last event, which the tests use to leave room for a
// drum's ring or to set the song's length.
std::string end(std::uint32_t delta = 0) {
  return meta(delta, 0x2F, "");
}

// The length counts the body alone, not the eight bytes of id and length before it. Chunks with a
// wrong length are put together by hand in the tests that need them.
std::string chunk(const std::string& id, const std::string& body) {
  return id + be(static_cast<std::uint32_t>(body.size()), 4) + body;
}
// The six-byte body makes this chunk 14 bytes long, so a track right after it starts at byte 14
// and its first event at byte 22. The error texts expected below name those positions. A division
// with its top bit set is time code, as in 0xE728.
std::string header(int format, int tracks, int division) {
  return chunk("MThd", be(format, 2) + be(tracks, 2) + be(division, 2));
}
// A format 1 file of these track bodies (each ends itself).
std::string smf(int division, const std::vector<std::string>& tracks) {
  // The count in the header is taken from the list, so it agrees with the tracks that follow.
  // Tests of a wrong count call header() themselves.
  std::string s = header(1, static_cast<int>(tracks.size()), division);
  for (const std::string& t : tracks) s += chunk("MTrk", t);
  return s;
}

// ---- The music file read back --------------------------------------------------------------

struct OutEvent {
  // Ticks from the start of the song, already summed from the delta times.
  std::uint32_t tick;
  std::string bytes;  // with its status, running status undone
  // Through an unsigned byte, because char may be signed and 0x90 would then come out negative and
  // match no comparison.
  int status() const { return static_cast<std::uint8_t>(bytes[0]); }
  // The channel bits are masked off, so a meta event comes out as 0xF0 here; is_meta() looks at
  // the whole status instead.
  int kind() const { return status() & 0xF0; }
  int voice() const { return status() & 0x0F; }
  int d1() const { return static_cast<std::uint8_t>(bytes[1]); }
  // The second data byte of a note, controller or bend. For a meta event d1() is the type and this
  // is the first byte of the length, which tempo_at() uses. On a message with one data byte the
  // index equals the string's size, which reads as zero.
  int d2() const { return static_cast<std::uint8_t>(bytes[2]); }
  bool is_meta(int type) const { return status() == 0xFF && d1() == type; }
};

// What read_song() finds in a compiled file: its events in file order, with absolute ticks, and
// lookups for the parts the tests compare.
struct Song {
  int division = 0;
  std::vector<OutEvent> events;  // without the end of track
  std::uint32_t end = 0;

  // FM settings: code, then the data after the code.
  std::vector<std::pair<std::uint32_t, std::string>> settings(int code) const {
    // Each match keeps its tick beside its data, and the order is that of the file, so a test can
    // tell which of two settings came first and when.
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const OutEvent& e : events) {
      if (!e.is_meta(0x7F)) continue;
      // Past the status and the type, to the length. It is decoded in place, since the event keeps
      // its length bytes as they were written.
      std::size_t at = 2;
      std::uint32_t n = 0;
      while (static_cast<std::uint8_t>(e.bytes[at]) & 0x80)
        n = n << 7 | (static_cast<std::uint8_t>(e.bytes[at++]) & 0x7F);
      n = n << 7 | static_cast<std::uint8_t>(e.bytes[at++]);
      // The body opens with three fixed bytes and a two-byte code, high byte first. The prefix is
      // compared with an explicit length of 3, as it begins with zero bytes that would end a plain
      // string. What is returned starts at the sixth byte: for code 1 that is the voice number and
      // then the timbre record.
      const std::string body = e.bytes.substr(at, n);
      if (body.compare(0, 3, std::string("\0\0\x3F", 3)) == 0 &&
          static_cast<std::uint8_t>(body[3]) * 256 + static_cast<std::uint8_t>(body[4]) == code)
        out.push_back({e.tick, body.substr(5)});
    }
    return out;
  }
  std::vector<OutEvent> of_kind(int kind) const {
    // The kind is the status without its voice, so 0xE0 gathers the bends of all voices in file
    // order.
    std::vector<OutEvent> out;
    for (const OutEvent& e : events)
      if (e.kind() == kind) out.push_back(e);
    return out;
  }
  std::uint32_t tempo_at(std::size_t i) const {
    // n counts tempo events only: it is stepped in the second half of the condition, which runs
    // just for those. tempo_at(1) is thus the second tempo whatever lies between them.
    std::size_t n = 0;
    for (const OutEvent& e : events)
      if (e.is_meta(0x51) && n++ == i)
        return static_cast<std::uint32_t>(e.d2() == 3
                                              ? static_cast<std::uint8_t>(e.bytes[3]) << 16 |
                                                    static_cast<std::uint8_t>(e.bytes[4]) << 8 |
                                                    static_cast<std::uint8_t>(e.bytes[5])
                                              : 0);
    // Fewer than i + 1 tempos. Tests rely on this 0 to show that a song has a single tempo. A
    // tempo whose length is not 3 also reads as 0.
    return 0;
  }
};

// The compiler writes one track; this reads it as the player does, running status included.
Song read_song(const std::string& s) {
  // The checks here are EXPECTs, so a wrong header is reported and reading goes on. A file cut
  // short makes s.at() or substr() throw, which fails the test in place of a read beyond the
  // string.
  Song song;
  EXPECT_EQ(s.substr(0, 4), "MThd");
  EXPECT_EQ(s.substr(8, 4), std::string("\0\0\0\1", 4)) << "format 0, one track";
  // Bytes 12 and 13, high byte first, follow the format and the track count, which the check
  // before compares as one four-byte string.
  song.division = static_cast<std::uint8_t>(s[12]) << 8 | static_cast<std::uint8_t>(s[13]);
  EXPECT_EQ(s.substr(14, 4), "MTrk");
  // The 14 bytes of the header chunk and the 8 of the track's id and length come before the first
  // event.
  std::size_t at = 22;
  std::size_t length = 0;
  for (std::size_t i = 18; i < 22; ++i) length = length << 8 | static_cast<std::uint8_t>(s.at(i));
  // The length is held to the file's size so that the loop ends even when it is wrong; the next
  // check then says that the track should fill the rest of the file.
  const std::size_t last = std::min(s.size(), 22 + length);
  EXPECT_EQ(last, s.size());
  std::uint32_t tick = 0;
  int running = 0;
  // Reads a variable-length number and moves the position past it. It serves both delta times and
  // meta lengths.
  auto number = [&] {
    std::uint32_t v = 0;
    std::uint8_t b = 0;
    do {
      b = static_cast<std::uint8_t>(s.at(at++));
      v = v << 7 | (b & 0x7F);
    } while (b & 0x80);
    return v;
  };
  while (at < last) {
    tick += number();
    std::string e;
    // Only looked at, not taken: with bit 7 clear it is the first data byte of a running-status
    // event and has to stay for the copy of the data below.
    int status = static_cast<std::uint8_t>(s.at(at));
    if (status & 0x80) {
      ++at;
    } else {
      EXPECT_NE(running, 0) << "running status after a meta event at byte " << at;
      status = running;
    }
    e.push_back(static_cast<char>(status));
    if (status == 0xFF) {
      // A meta event ends running status, so an event after it must bring its own status. Zero
      // marks that none is in force.
      running = 0;
      e.push_back(s.at(at++));
      // The start of the length is kept before number() moves past it, so the event can hold the
      // length bytes exactly as written; settings() and tempo_at() decode them from there.
      const std::size_t from = at;
      const std::uint32_t n = number();
      e += s.substr(from, at - from) + s.substr(at, n);
      at += n;
      // The end of track sets the song's length and is not stored, so the event lists hold what
      // plays and the end tick is compared separately.
      if (e[1] == 0x2F) {
        song.end = tick;
        EXPECT_EQ(at, last) << "the end of track ends the track";
        break;
      }
    } else {
      running = status;
      // Program changes and channel pressure carry one data byte, the other channel messages two.
      // A wrong count here would throw off everything read after it.
      const int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      e += s.substr(at, n);
      at += n;
    }
    song.events.push_back({tick, e});
  }
  return song;
}

// The outcome of one compile. On a failure the song stays empty and the error holds the message;
// on success the song is the compiled file read back.
struct Compiled {
  bool ok = false;
  std::string mdi, error;
  tools::MidiReport report;
  Song song;
};

Compiled compile(const std::string& file, const tools::MidiOptions& options = {}) {
  Compiled c;
  // The name given here opens the error messages, as in "song.mid: the file plays no notes".
  // Summaries take their name separately.
  c.ok = tools::compile_midi(file, "song.mid", options, c.mdi, c.report, c.error);
  // Read back only after success, as a refused file leaves no music to parse.
  if (c.ok) c.song = read_song(c.mdi);
  return c;
}

// A note event as the expected lists write it. Voice is the driver's voice in the compiled file,
// not the MIDI channel. The tests of pressure and bends use the same shape, with kinds 0xA0 and
// 0xE0, and a bend's 14-bit value in velocity.
struct Note {
  std::uint32_t tick;
  int kind, voice, key, velocity;
  friend bool operator==(const Note&, const Note&) = default;
  // Lets a failed comparison print readable notes; the kind is in hex so that 0x80 and 0x90 are
  // recognised, and the stream goes back to decimal for the rest.
  friend std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << "{" << n.tick << ", " << std::hex << "0x" << n.kind << std::dec << ", v" << n.voice
              << ", " << n.key << ", " << n.velocity << "}";
  }
};

// Note ons and offs in file order, so a comparison also checks the order within one tick. An off
// gets velocity 0 whatever the file holds, and the expected lists write 0 there.
std::vector<Note> notes(const Song& song) {
  std::vector<Note> out;
  for (const OutEvent& e : song.events)
    if (e.kind() == 0x80 || e.kind() == 0x90)
      out.push_back({e.tick, e.kind(), e.voice(), e.d1(), e.kind() == 0x90 ? e.d2() : 0});
  return out;
}

// The record in the form that settings(1) returns after its voice byte, ready to compare or to
// search for.
std::string record_of(const tools::TimbreRecord& r) {
  return std::string(r.begin(), r.end());
}
// Two steps: the program gives a timbre's name, the name gives the record. p counts from 0, and a
// name without a record makes at() throw.
const tools::TimbreRecord& bank_program(int p) {
  return tools::gm_bank().timbres.at(tools::gm_bank().programs[static_cast<std::size_t>(p)]);
}
// d runs from 0 to 4: bass drum, snare, tom-tom, cymbal, hi-hat. The driver's voice for it is 6 +
// d.
const tools::TimbreRecord& bank_drum(int d) {
  return tools::gm_bank().timbres.at(tools::gm_bank().drums[static_cast<std::size_t>(d)]);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- The reader ----------------------------------------------------------------------------

TEST(SmfReader, ReadsTracksAsSequencersWriteThem) {
  // Track 1: tempo, running status across a text event (some writers rely on it), events after
  // its end that are not played. Between the tracks a chunk of another kind; track 2 has no end
  // of track and a system-exclusive message and its continuation; a header of 8 bytes.
  const std::string track1 = tempo(0, 400000) + on(0, 0, 60) + meta(10, 0x01, "hi") +
                             at(0, {62, 90}) + off(20, 0, 60) + end(5) + on(0, 0, 70);
  // Its ticks are 3, 4, 8 and 8. With no end of track, the last event's tick has to serve as the
  // track's end.
  const std::string track2 =
      at(3, {0xF0, 2, 0x41, 0xF7}) + at(1, {0xF7, 1, 0xF7}) + at(4, {0xC3, 5}) + at(0, {0xD3, 9});
  const std::string file = chunk("MThd", be(1, 2) + be(2, 2) + be(96, 2) + "xx") +
                           chunk("MTrk", track1) + chunk("XFIH", "whatever") +
                           chunk("MTrk", track2);
  tools::smf::File smf;
  std::string error;
  ASSERT_TRUE(tools::smf::read(file, smf, error)) << error;
  EXPECT_EQ(smf.format, 1);
  EXPECT_EQ(smf.division, 96);
  ASSERT_EQ(smf.tracks.size(), 2u);

  const auto& t1 = smf.tracks[0].events;
  // Tempo, note on, text, the running-status note on and the note off. The end of track is not
  // among the events, and the note on for key 70 behind it is left out.
  ASSERT_EQ(t1.size(), 5u);
  EXPECT_EQ(t1[0].status, 0xFF);
  // 400000 microseconds is 0x061A80; the data holds neither the type nor the length.
  EXPECT_EQ(t1[0].data, std::string("\x06\x1A\x80", 3));
  EXPECT_EQ(t1[1].status, 0x90);
  EXPECT_EQ(t1[2].tick, 10u);
  EXPECT_EQ(t1[2].data, "hi");
  EXPECT_EQ(t1[3].status, 0x90);  // running status
  EXPECT_EQ(t1[3].data1, 62);
  EXPECT_EQ(t1[3].data2, 90);
  // 10 from the text and 20 from the note off; the end of track adds 5 for the 35 checked next.
  EXPECT_EQ(t1[4].tick, 30u);
  EXPECT_EQ(smf.tracks[0].end_tick, 35u);

  const auto& t2 = smf.tracks[1].events;
  ASSERT_EQ(t2.size(), 4u);
  EXPECT_EQ(t2[0].status, 0xF0);
  // The length byte is gone and the closing F7 is kept.
  EXPECT_EQ(t2[0].data, std::string("\x41\xF7", 2));
  EXPECT_EQ(t2[1].status, 0xF7);
  EXPECT_EQ(t2[2].data1, 5);
  EXPECT_EQ(t2[3].status, 0xD3);
  EXPECT_EQ(t2[3].data1, 9);
  EXPECT_EQ(smf.tracks[1].end_tick, 8u);  // its last event

  // Format 0, time code, and a track of no bytes at all.
  const std::string smpte = header(0, 2, 0xE728) + chunk("MTrk", "") + chunk("MTrk", end(7));
  // The same File is read into again. It held tracks with events, so the checks below also need
  // the reader to replace what was there.
  ASSERT_TRUE(tools::smf::read(smpte, smf, error)) << error;
  EXPECT_TRUE(smf.time_code());
  // The high byte of 0xE728 is a negative frame rate: 0xE7 is 231, and 231 - 256 is -25. The low
  // byte, 0x28, is the 40 ticks of a frame.
  EXPECT_EQ(smf.frames_per_second(), 25);
  EXPECT_EQ(smf.ticks_per_frame(), 40);
  // A track chunk of length zero is accepted as a track with nothing in it.
  EXPECT_TRUE(smf.tracks[0].events.empty());
  EXPECT_EQ(smf.tracks[1].end_tick, 7u);
}

TEST(SmfReader, RefusesMalformedFilesSayingWhatAndWhere) {
  // Fourteen bytes naming one track, the start of the cases whose fault lies further on.
  const std::string one = header(0, 1, 96);
  // The error is a part of the message, long enough to show the place and the reason.
  struct Case {
    const char* what;
    std::string file;
    std::string error;
  };
  // 0x0FFFFFFF is the longest delta four bytes hold. Sixteen of them reach 4294967280 ticks, 16
  // short of 2^32, so it takes the seventeenth to pass the limit.
  std::string long_song;
  for (int i = 0; i < 17; ++i) long_song += vlq(0x0FFFFFFF) + bytes({0xFF, 0x01, 0x00});
  // The byte positions can be worked out from the parts. A note on with its delta takes 4 bytes,
  // so the cut delta time after it is at 22 + 4 = 26. In the last case the header's 14 bytes, the
  // first track's 8 + 4 and the second's own 8 put its first event at 34. 0xE9 is -23 as a signed
  // byte, a frame rate time code does not have; 0xE700 has a good rate but no ticks in a frame.
  const Case cases[] = {
      {"empty", "", "does not begin with \"MThd\""},
      {"a RIFF file", "RIFF\0\0\0\0", "does not begin with \"MThd\""},
      {"a cut header", std::string("MThd\0\0\0\6\0\1", 10), "the header chunk is cut short"},
      {"a header too short", chunk("MThd", be(0, 2) + be(1, 2)), "the header chunk is cut short"},
      {"a header longer than the file", std::string("MThd\0\0\1\0\0\0\0\1\0\x60", 14),
       "the header chunk is cut short"},
      {"format 2", header(2, 1, 96) + chunk("MTrk", end()), "format 2 (separate patterns"},
      {"format 7", header(7, 1, 96), "format 7 is no Standard MIDI File format"},
      {"no tracks", header(1, 0, 96), "the header names no track"},
      {"division 0", header(0, 1, 0), "division 0: a quarter note of no ticks"},
      {"23 frames a second", header(0, 1, 0xE928), "time code needs 24, 25, 29 or 30 frames"},
      {"no ticks a frame", header(0, 1, 0xE700), "time code needs 24, 25, 29 or 30 frames"},
      {"a huge track count", header(1, 65535, 96) + chunk("MTrk", end()),
       "the file ends after 1 of the 65535 tracks its header names"},
      {"a cut chunk header", one + "MTr", "the file ends after 0 of the 1 tracks"},
      {"a chunk longer than the file", one + "MTrk" + be(100, 4) + end(),
       "the chunk at byte 14 claims 100 bytes; 4 are left in the file"},
      {"a length past the end of a skipped chunk", one + "junk" + be(9, 4) + "abc",
       "the chunk at byte 14 claims 9 bytes; 3 are left"},
      {"a delta time of five bytes", one + chunk("MTrk", bytes({0x80, 0x80, 0x80, 0x80, 0x00})),
       "track 1, event at byte 22: a delta time is longer than the 4 bytes of its kind"},
      {"a meta length of five bytes",
       one + chunk("MTrk", bytes({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01})),
       "track 1, event at byte 22: a meta event's length is longer than the 4 bytes"},
      {"a cut delta time", one + chunk("MTrk", on(0, 0, 60) + bytes({0x83})),
       "track 1, event at byte 26: the track ends inside a delta time"},
      {"a delta time and no event", one + chunk("MTrk", bytes({0x00})),
       "the track ends after a delta time, with no event"},
      {"running status with no status", one + chunk("MTrk", bytes({0x00, 0x3C, 0x40})),
       "track 1, event at byte 22: data byte 0x3C with no status before it"},
      {"a cut note", one + chunk("MTrk", bytes({0x00, 0x90, 0x3C})),
       "the track ends inside a channel message"},
      {"a status for a data byte", one + chunk("MTrk", bytes({0x00, 0x90, 0x3C, 0x90, 0x40})),
       "status 0x90 where a data byte of the message belongs"},
      {"a sysex past the track",
       one + chunk("MTrk", bytes({0x00, 0xF0, 0x05, 0x01, 0x02})) + chunk("MTrk", end()),
       "a system-exclusive message of 5 bytes runs past the end of the track (2 left)"},
      {"a cut sysex length", one + chunk("MTrk", bytes({0x00, 0xF0, 0x81})),
       "the track ends inside a system-exclusive length"},
      {"a meta past the track", one + chunk("MTrk", bytes({0x00, 0xFF, 0x01, 0x10}) + "ab"),
       "a meta event of 16 bytes runs past the end of the track (2 left)"},
      {"a meta without its type", one + chunk("MTrk", bytes({0x00, 0xFF})),
       "the track ends inside a meta event"},
      {"a system message", one + chunk("MTrk", bytes({0x00, 0xF2, 0x00, 0x00})),
       "status 0xF2 is a system message, which does not belong in a MIDI file"},
      {"a real-time byte", one + chunk("MTrk", bytes({0x00, 0xF8})), "status 0xF8 is a system"},
      {"a song of more than 2^32 ticks", one + chunk("MTrk", long_song),
       "the track lasts more than 2^32 ticks"},
      {"the second track's fault",
       header(1, 2, 96) + chunk("MTrk", end()) + chunk("MTrk", bytes({0x00, 0x3C})),
       "track 2, event at byte 34: data byte 0x3C"},
  };
  // Both entry points get the same bytes: the reader's text must hold the expected part, and the
  // compiler's must be that same text after the file's name and a colon.
  for (const Case& c : cases) {
    tools::smf::File smf;
    std::string error;
    EXPECT_FALSE(tools::smf::read(c.file, smf, error)) << c.what;
    EXPECT_TRUE(contains(error, c.error)) << c.what << ": " << error;
    // The compiler says the same with the file's name.
    tools::MidiReport report;
    std::string mdi, compiled;
    EXPECT_FALSE(tools::compile_midi(c.file, "x.mid", {}, mdi, report, compiled)) << c.what;
    EXPECT_EQ(compiled, "x.mid: " + error) << c.what;
  }
}

// Every cut of a good file is refused, read from a buffer of exactly its size so that the
// sanitizers see any read past it.
TEST(SmfReader, NoCutOfAFileIsReadPastItsEnd) {
  // Two tracks that between them hold meta events, running status, a system-exclusive message, a
  // bend and delta times of two bytes, so that the cuts fall inside each of these.
  const std::string file = smf(
      96, {tempo(0, 500000) + meta(0, 0x58, bytes({4, 2, 24, 8})) + end(384),
           program(0, 0, 5) + on(0, 0, 60) + at(48, {62, 100}) + at(0, {0xF0, 3, 1, 2, 0xF7}) +
               off(48, 0, 60) + on(0, 0, 0x40) + bend(0, 0, 0x2100) + off(128, 0, 62) + end(10)});
  // From nothing to one byte short of the whole. A shorter file always lacks something it has
  // promised: bytes of the header, a track the header counts, or bytes a chunk's length claims.
  for (std::size_t n = 0; n < file.size(); ++n) {
    auto buffer = std::make_unique<char[]>(n + 1);
    std::copy(file.begin(), file.begin() + static_cast<long>(n), buffer.get());
    tools::smf::File smf;
    std::string error;
    // The view carries the length n, and no terminator is promised behind it, so the reader has to
    // go by the size.
    EXPECT_FALSE(tools::smf::read(std::string_view(buffer.get(), n), smf, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
  tools::smf::File whole;
  std::string error;
  // The uncut file is accepted, which shows that the refusals above come from the cuts and not
  // from the file.
  EXPECT_TRUE(tools::smf::read(file, whole, error)) << error;
}

// ---- Time ----------------------------------------------------------------------------------

TEST(MidiImport, NotesKeepTheirTimesInTheDriversTicks) {
  // ticks_a_second places the notes in the input; out_division is the division the compiled file
  // should have.
  struct Case {
    const char* what;
    int division;      // as the header gives it
    std::uint32_t us;  // the file's tempo, 0 for none
    int out_division;
    double ticks_a_second;  // of the file's ticks
  };
  // The player's timer sets the limits. At 960 a quarter and 500000 us a tick is 0.52 ms, under a
  // millisecond; 480 makes it 1.04 ms. At 24 a quarter and 2000000 us the divisor would be 2000 x
  // 1194 / 24 = 99500, more than 65535; 48 makes it 49750. In time code one second stands in for
  // the quarter: 25 x 40 gives 1000 ticks, and 30 x 80 = 2400 is brought down to 800.
  const Case cases[] = {
      {"96 a quarter at the default tempo", 96, 0, 96, 192},
      {"480 a quarter at 120 a minute", 480, 500000, 480, 960},
      {"960 a quarter at 120: the player ticks at most every millisecond", 960, 500000, 480, 1920},
      {"1000 a quarter at 120: an even share", 1000, 500000, 500, 2000},
      {"24 a quarter at 30 a minute: the player's timer counts 65535", 24, 2000000, 48, 12},
      {"25 frames of 40 ticks", 0xE728, 0, 1000, 1000},
      {"30 frames of 80 ticks", 0xE250, 0, 800, 2400},
      {"29.97 frames of 10 ticks", 0xE30A, 0, 300, 299.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a tempo event the MIDI default of 500000 us a quarter holds, which true_us below
    // takes for us = 0.
    std::string track = c.us ? tempo(0, c.us) : "";
    // A note from 1 s to 1.5 s, one from 2 s to 2.25 s, the end at 3 s, in the file's ticks.
    const auto ticks = [&](double s) {
      return static_cast<std::uint32_t>(std::lround(s * c.ticks_a_second));
    };
    // Each delta is the difference of two rounded absolute times, so rounding does not add up
    // along the track. At 299.7 ticks a second, 1 s is tick 300 and 1.5 s is tick 450, a delta of
    // 150.
    track += on(ticks(1), 0, 60) + off(ticks(1.5) - ticks(1), 0, 60) +
             on(ticks(2) - ticks(1.5), 0, 64) + off(ticks(2.25) - ticks(2), 0, 64) +
             end(ticks(3) - ticks(2.25));
    const Compiled out = compile(header(0, 1, c.division) + chunk("MTrk", track));
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.song.division, c.out_division);
    // The player's divisor, (tempo / 1000) x 1194 / division, within 0.1% of the true one.
    const std::uint32_t written = out.song.tempo_at(0);
    // Asserted, as 0 means that no tempo was written and the numbers below would mean nothing.
    ASSERT_GT(written, 0u);
    // For 0xE30A the second's worth of 300 ticks really lasts 1.001 s, since its 30 counted frames
    // run at 29.97 a second; hence 1001000.
    const double true_us =
        c.division & 0x8000 ? (c.division == 0xE30A ? 1001000 : 1000000) : (c.us ? c.us : 500000);
    // The PC's timer runs at 1.193182 MHz, so this is the exact count for one tick. The player's
    // integer sum comes close: for 500000 us and 96 it is 500 x 1194 / 96 = 6218 against 6214.5,
    // inside the 0.1% of 6.2.
    const double want = true_us * 1.193182 / c.out_division;
    EXPECT_NEAR((written / 1000) * 1194 / c.out_division, want, want / 1000);
    // Taken from the true tempo and not from the written one, so the times below show where the
    // notes lie in the ticks, apart from the player's rounding of its divisor.
    const double seconds_a_tick = true_us / 1e6 / c.out_division;
    std::vector<double> times;
    for (const Note& n : notes(out.song)) times.push_back(n.tick * seconds_a_tick);
    const std::vector<double> want_times = {1, 1.5, 2, 2.25};
    ASSERT_EQ(times.size(), 4u);
    // A millisecond and a half covers the rounding of a note to the nearest tick in both the input
    // and the output.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(times[i], want_times[i], 0.0015) << i;
    EXPECT_NEAR(out.song.end * seconds_a_tick, 3, 0.0015);
    EXPECT_NEAR(out.report.seconds, 3, 0.0015);
  }
}

TEST(MidiImport, TempoChangesPlayAtTheirTicks) {
  // The tempos are in one track and the note in another, so they count only if the tracks are
  // merged by time.
  const Compiled out = compile(smf(96, {tempo(0, 500000) + tempo(192, 250000) + end(192),
                                        on(0, 0, 60) + off(384, 0, 60) + end()}));
  ASSERT_TRUE(out.ok) << out.error;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;
  std::size_t i = 0;
  // i steps with each tempo event, so every tick is paired with the value of that same event.
  for (const OutEvent& e : out.song.events)
    if (e.is_meta(0x51)) tempos.push_back({e.tick, out.song.tempo_at(i++)});
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {{0, 500000}, {192, 250000}};
  EXPECT_EQ(tempos, want);
  // 192 ticks are two quarters: 1 s at 500000 us and 0.5 s at 250000 us.
  EXPECT_NEAR(out.report.seconds, 1.5, 1e-9);

  // Tempos too far apart for one division (3000 and 3.75 quarters a minute): the song is timed
  // in milliseconds at one tempo.
  const Compiled wide =
      compile(smf(96, {tempo(0, 20000) + tempo(96, 16000000) + end(),
                       on(0, 0, 60) + off(96, 0, 60) + on(0, 0, 62) + off(1, 0, 62) + end()}));
  ASSERT_TRUE(wide.ok) << wide.error;
  // No division suits both tempos. A 20 ms quarter allows at most 20 ticks of a millisecond, but
  // at 20 a quarter the 16 s tempo needs a divisor of 16000 x 1194 / 20 = 955200. A division of
  // 1000 at 1000000 us makes each tick one millisecond, and no second tempo is needed.
  EXPECT_EQ(wide.song.division, 1000);
  EXPECT_EQ(wide.song.tempo_at(0), 1000000u);
  EXPECT_EQ(wide.song.tempo_at(1), 0u);
  // The first 96 ticks last one quarter of 20 ms. The last tick is 1/96 of 16 s, 166.67 ms, which
  // puts the final note off at 186.67, rounded to 187.
  EXPECT_EQ(notes(wide.song), (std::vector<Note>{{0, 0x90, 0, 60, 106},
                                                 {20, 0x80, 0, 60, 0},
                                                 {20, 0x90, 0, 62, 106},
                                                 {187, 0x80, 0, 62, 0}}));

  // A time code file counts in frames: its tempo events change nothing, and are reported.
  const Compiled frames = compile(header(0, 1, 0xE728) +
                                  chunk("MTrk", tempo(0, 250000) + on(0, 0, 60) + off(500, 0, 60) +
                                                    tempo(0, 100000) + end(500)));
  ASSERT_TRUE(frames.ok) << frames.error;
  // The frames fix the speed at 1000 ticks a second, so the one tempo written is a second a
  // quarter and neither tempo of the file is used.
  EXPECT_EQ(frames.song.tempo_at(0), 1000000u);
  EXPECT_EQ(frames.song.tempo_at(1), 0u);
  EXPECT_EQ(frames.report.time_code_tempos, 2);
  EXPECT_TRUE(contains(frames.report.summary("s.mid"), "ignored: 2 tempo events: the file counts"));
}

TEST(MidiImport, TheSongStartsWithItsSettingsAndEndsWithItsLastTrack) {
  // The note is on the third channel and ends at 96; the second track has no events and only makes
  // the song last to tick 500.
  const Compiled out = compile(smf(96, {on(0, 2, 60) + off(96, 2, 60) + end(), end(500)}));
  ASSERT_TRUE(out.ok) << out.error;
  const auto& e = out.song.events;
  // One tempo, the mode, the bend range and nine bends make twelve. Asserted so that e[0] is there
  // to look at.
  ASSERT_GE(e.size(), 12u);
  // Tempo, mode, bend range, every voice's bend centred (the song before may have bent them),
  // then the timbre of the first note just before it.
  EXPECT_TRUE(e[0].is_meta(0x51));
  // The s suffix keeps the zero byte: a plain "\0" would become an empty string and not match the
  // one byte of data.
  EXPECT_EQ(out.song.settings(2), (std::vector<std::pair<std::uint32_t, std::string>>{{0, "\0"s}}));
  EXPECT_EQ(out.song.settings(3), (std::vector<std::pair<std::uint32_t, std::string>>{{0, "\2"}}));
  const auto bends = out.song.of_kind(0xE0);
  // All nine voices are centred, although this song plays just one.
  ASSERT_EQ(bends.size(), 9u);
  for (int v = 0; v < 9; ++v) {
    EXPECT_EQ(bends[v].tick, 0u);
    EXPECT_EQ(bends[v].voice(), v);
    // 0x2000, the centre, with its low seven bits first.
    EXPECT_EQ(bends[v].bytes.substr(1), std::string("\x00\x40", 2));
  }
  const auto timbres = out.song.settings(1);
  ASSERT_EQ(timbres.size(), 1u);
  EXPECT_EQ(timbres[0].second, std::string(1, '\0') + record_of(bank_program(0)));
  // The note goes to voice 0 though its channel is the third: voices are handed out as notes need
  // them and are not tied to channels.
  EXPECT_EQ(notes(out.song), (std::vector<Note>{{0, 0x90, 0, 60, 106}, {96, 0x80, 0, 60, 0}}));
  // A mark at tick 1, which the player plays at once when a pass starts again; the end at the
  // longest track's.
  EXPECT_TRUE(std::any_of(e.begin(), e.end(),
                          [](const OutEvent& x) { return x.tick == 1 && x.is_meta(0x06); }));
  EXPECT_EQ(out.song.end, 500u);
}

TEST(MidiImport, WaitsLongerThanThePlayerCountsAreBroken) {
  // The second wait of 200000 ticks is more than three times 65535, so at least three events must
  // be put into it to bring each gap under the limit.
  const Compiled out = compile(
      smf(96, {on(0, 0, 60) + off(10, 0, 60) + on(200000, 0, 62) + off(10, 0, 62) + end()}));
  ASSERT_TRUE(out.ok) << out.error;
  std::uint32_t last = 0;
  for (const OutEvent& e : out.song.events) {
    // Measured over all events, not just notes, because whatever breaks the wait is an event too.
    EXPECT_LE(e.tick - last, 65535u);
    last = e.tick;
  }
  // The third note event: on, off, and then the on at 10 + 200000, its time unchanged by the
  // events that fill the gap.
  EXPECT_EQ(notes(out.song)[2], (Note{200010, 0x90, 0, 62, 106}));
}

// ---- Programs and timbres ------------------------------------------------------------------

TEST(MidiImport, AProgramsTimbreGoesToTheVoiceThatPlaysItsNote) {
  // Channel 1 plays program 1, channel 4 program 41 (violin); a second violin note finds its
  // timbre already in its voice.
  const Compiled out =
      compile(smf(96, {program(0, 3, 40) + on(0, 0, 48) + on(0, 3, 72) + off(96, 3, 72) +
                       on(0, 3, 74) + off(96, 3, 74) + off(0, 0, 48) + end()}));
  ASSERT_TRUE(out.ok) << out.error;
  const auto timbres = out.song.settings(1);
  // Two timbres for three notes. Key 74 lands in voice 1, which still holds the violin, so it is
  // not sent again.
  ASSERT_EQ(timbres.size(), 2u);
  EXPECT_EQ(timbres[0].second, std::string(1, '\0') + record_of(bank_program(0)));
  EXPECT_EQ(timbres[1].second, std::string(1, '\1') + record_of(bank_program(40)));
  // Each timbre comes before its voice's note on.
  std::size_t violin_timbre = 0, violin_note = 0;
  // The violin's timbre is found by its record's bytes inside the setting, and its first note by
  // key 72, which no other note here uses. The order in the list is the order of playing within
  // the tick.
  for (std::size_t i = 0; i < out.song.events.size(); ++i) {
    const OutEvent& e = out.song.events[i];
    if (e.is_meta(0x7F) && e.bytes.find(record_of(bank_program(40))) != std::string::npos)
      violin_timbre = i;
    if (e.kind() == 0x90 && e.d1() == 72) violin_note = i;
  }
  EXPECT_LT(violin_timbre, violin_note);
  // At tick 96 voice 1 is released and taken again in the same tick: the off has to come first, or
  // the new note would be ended by it.
  EXPECT_EQ(notes(out.song), (std::vector<Note>{{0, 0x90, 0, 48, 106},
                                                {0, 0x90, 1, 72, 106},
                                                {96, 0x80, 1, 72, 0},
                                                {96, 0x90, 1, 74, 106},
                                                {192, 0x80, 1, 74, 0},
                                                {192, 0x80, 0, 48, 0}}));
  ASSERT_EQ(out.report.programs.size(), 2u);
  EXPECT_EQ(out.report.programs[1].timbre, "violin");
  const std::string summary = out.report.summary("song.mid");
  EXPECT_TRUE(contains(summary, "channel 4, program 41 (Violin): violin\n")) << summary;
  EXPECT_TRUE(contains(summary, "nothing dropped")) << summary;
}

TEST(MidiImport, TheMakersSheetReplacesTheBanksTimbres) {
  tools::TimbreSheet sheet;
  std::string error;
  // The bank is passed in so that the sheet can name its timbres: "program 1 flute" has no flute
  // of its own above it. The clap has only a modulator, which is enough for a snare.
  ASSERT_TRUE(
      tools::read_timbre_sheet("timbre reed\n"
                               "  modulator mult 2 feedback 4 fm 1 attack 9 level 22\n"
                               "  carrier mult 1 attack 9 hold 1\n"
                               "timbre clap\n  modulator mult 3 attack 15 decay 8\n"
                               "program 41-42 reed\n"
                               "program 1 flute\n"
                               "drum snare clap\n",
                               "mine.score", &tools::gm_bank(), sheet, error))
      << error;
  tools::MidiOptions options;
  // Options hold a pointer, so the sheet has to stay alive until compile() is done.
  options.timbres = &sheet;
  // Program 41 counted from 0 is the sheet's program 42, the upper end of its range 41-42.
  const Compiled out = compile(smf(96, {program(0, 1, 41) + on(0, 0, 60) + on(0, 1, 64) +
                                        on(0, 9, 38) + off(96, 0, 60) + off(0, 1, 64) + end()}),
                               options);
  ASSERT_TRUE(out.ok) << out.error;
  const auto timbres = out.song.settings(1);
  // The five drums at time 0, the snare the maker's; then program 1 (the bank's flute, named by
  // the sheet) and program 42 (the maker's reed).
  ASSERT_EQ(timbres.size(), 7u);
  // The leading byte is the voice. Snare is voice 7 and takes the sheet's timbre; the bass drum,
  // voice 6, is not in the sheet and keeps the bank's.
  EXPECT_EQ(timbres[1].second, std::string(1, '\7') + record_of(sheet.timbres.at("clap")));
  EXPECT_EQ(timbres[0].second, std::string(1, '\6') + record_of(bank_drum(0)));
  EXPECT_EQ(timbres[5].second,
            std::string(1, '\0') + record_of(tools::gm_bank().timbres.at("flute")));
  EXPECT_EQ(timbres[6].second, std::string(1, '\1') + record_of(sheet.timbres.at("reed")));
  const std::string summary = out.report.summary("song.mid");
  EXPECT_TRUE(contains(summary, "channel 2, program 42 (Viola): reed (yours)")) << summary;
  EXPECT_TRUE(contains(summary, "channel 1, program 1 (Acoustic Grand Piano): flute (yours)"))
      << summary;
}

TEST(TimbreSheet, RefusesWhatItCannotUseWithItsLine) {
  const std::string t = "timbre t\n  modulator mult 1\n  carrier mult 1\n";
  struct Case {
    const char* what;
    std::string sheet;
    std::string error;
  };
  const Case cases[] = {
      {"a part", t + "part 0 t\n", "s:4: 'part': a timbre sheet holds timbre, program and drum"},
      {"a header", "tempo 90\n", "s:1: 'tempo': a timbre sheet holds"},
      {"program 0", t + "program 0 t\n", "s:4: program takes a program 1 to 128"},
      {"program 129", t + "program 129 t\n", "s:4: program takes"},
      {"a range backwards", t + "program 9-2 t\n", "s:4: program takes"},
      {"a range unfinished", t + "program 9- t\n", "s:4: program takes"},
      {"no timbre", t + "program 9\n", "s:4: program takes"},
      {"an unknown timbre", "program 9 nothing\n",
       "s:1: no timbre 'nothing' is defined above or in the bank"},
      {"a program twice", t + "program 1-8 t\nprogram 8 t\n", "s:5: program 8 is given twice"},
      {"a program without carrier", "timbre m\n  modulator mult 1\nprogram 3 m\n",
       "s:3: timbre 'm' has no carrier line, which program 3 plays"},
      {"a bass drum without carrier", "timbre m\n  modulator mult 1\ndrum bass m\n",
       "s:3: timbre 'm' has no carrier line, which the bass drum plays"},
      {"a timbre without modulator", "timbre c\n  carrier mult 1\ndrum tom c\n",
       "s:3: timbre 'c' has no modulator line"},
      {"an unknown drum", t + "drum cowbell t\n",
       "s:4: drum takes bass, snare, tom, cymbal or hihat"},
      {"a drum twice", t + "drum tom t\ndrum tom grand-piano\n", "s:5: drum tom is given twice"},
  };
  // The bank is passed here as well, so a name is unknown only if neither has it. That is why the
  // second "drum tom" line, which names a bank timbre, fails as a repeat and not for its name.
  for (const Case& c : cases) {
    tools::TimbreSheet sheet;
    std::string error;
    EXPECT_FALSE(tools::read_timbre_sheet(c.sheet, "s", &tools::gm_bank(), sheet, error)) << c.what;
    // Compared from the first character, so the message must open with the sheet's name and the
    // line number.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what << ": " << error;
  }
}

// ---- Drums ---------------------------------------------------------------------------------

TEST(MidiImport, TheDrumChannelPlaysTheFiveDrumsOfThePercussiveMode) {
  // One struck key and the note that must come of it.
  struct Case {
    int key;
    int voice;          // 6 bass drum to 10 hi-hat
    int note;           // the pitch of the bass drum and tom-tom; the others' key
    std::uint32_t off;  // the key's hold at 96 a quarter and 120 a minute: 5.2 ms a tick
  };
  // The hold comes from the key struck and not from the file's note off. At 5.2 ms a tick, 38
  // ticks are about 200 ms, and the 384 of key 49 are 2 s. Keys that share a voice still differ:
  // 42 is let go after 8 ticks, 46 after 77. Key 56 has no drum of its own name and is played on
  // the tom-tom's voice at note 64.
  const Case cases[] = {
      {35, 6, 31, 38}, {36, 6, 34, 38},  {38, 7, 38, 19}, {40, 7, 40, 19},  {41, 8, 43, 38},
      {50, 8, 60, 38}, {49, 9, 49, 384}, {51, 9, 51, 58}, {42, 10, 42, 8},  {46, 10, 46, 77},
      {44, 10, 44, 5}, {54, 10, 54, 29}, {56, 8, 64, 19}, {82, 10, 82, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The file lets the key go after 3 ticks, which must not shorten any hold. The 1000 ticks at
    // the end leave room for the longest, 384.
    const Compiled out = compile(smf(96, {on(0, 9, c.key, 127) + off(3, 9, c.key) + end(1000)}));
    ASSERT_TRUE(out.ok) << out.error;
    // The one data byte of setting 2 is the mode: 1 percussive, 0 melodic.
    EXPECT_EQ(out.song.settings(2)[0].second, "\1");
    // Velocity 127 at the channel's default volume of 100.
    EXPECT_EQ(notes(out.song), (std::vector<Note>{{0, 0x90, c.voice, c.note, 117},
                                                  {c.off, 0x80, c.voice, c.note, 0}}));
    EXPECT_EQ(out.report.drum_hits, 1);
    EXPECT_TRUE(out.report.percussive);
    // Percussive mode gives voices 6 to 10 to the drums and leaves 0 to 5 for the other channels.
    EXPECT_EQ(out.report.melodic_voices, 6);
  }
  // The five drums get the bank's timbres at time 0, in voices 6 to 10.
  const Compiled out = compile(smf(96, {on(0, 9, 36) + end(100)}));
  const auto timbres = out.song.settings(1);
  ASSERT_EQ(timbres.size(), 5u);
  // All five are sent although the song strikes only the bass drum.
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(timbres[d].first, 0u);
    EXPECT_EQ(timbres[d].second,
              std::string(1, static_cast<char>(6 + d)) + record_of(bank_drum(d)));
  }
}

TEST(MidiImport, ADrumStruckAgainEndsItsLastHitFirst) {
  // An open hi-hat that a closed one cuts, two kicks at one tick, a whistle no drum plays.
  const Compiled out = compile(smf(96, {on(0, 9, 46) + on(24, 9, 42) + on(0, 9, 36) + on(0, 9, 35) +
                                        on(0, 9, 71) + on(0, 9, 71) + end(200)}));
  ASSERT_TRUE(out.ok) << out.error;
  // Key 46 would ring to tick 77 but is ended at 24, as 42 uses the same voice. 42 holds 8 ticks,
  // to 32, and the kick 38, to 62. Keys 36 and 35 both want voice 6 at tick 24: the first one
  // plays, at note 34, and the second is only counted as merged.
  EXPECT_EQ(notes(out.song), (std::vector<Note>{{0, 0x90, 10, 46, 106},
                                                {24, 0x80, 10, 46, 0},
                                                {24, 0x90, 10, 42, 106},
                                                {24, 0x90, 6, 34, 106},
                                                {32, 0x80, 10, 42, 0},
                                                {62, 0x80, 6, 34, 0}}));
  EXPECT_EQ(out.report.drum_hits_merged, 1);
  // Counted by key, so the two strikes of 71 make one entry with a count of 2.
  EXPECT_EQ(out.report.unmapped_drum_keys, (std::map<int, int>{{71, 2}}));
  const std::string summary = out.report.summary("song.mid");
  EXPECT_TRUE(
      contains(summary, "dropped: 2 hits of drum key 71 (Short Whistle), which no drum plays"))
      << summary;
  EXPECT_TRUE(contains(summary, "dropped: 1 drum hit on a drum already struck at that moment"))
      << summary;
}

TEST(MidiImport, TheModeFollowsTheDrumChannelUnlessItIsGiven) {
  const std::string melody = on(0, 0, 60) + off(96, 0, 60);
  const std::string with_drums = smf(96, {melody + on(0, 9, 36) + end(96)});
  // A program change on the drum channel is no drum hit, so the automatic mode must still choose
  // melodic here.
  const std::string without = smf(96, {melody + program(0, 9, 3) + end(96)});
  using Mode = tools::MidiOptions::Mode;
  struct Case {
    const char* what;
    std::string file;
    Mode mode;
    bool percussive;
    int drum_notes_dropped;
  };
  // Only one combination loses anything: drums forced into the melodic mode, where the single hit
  // is dropped and counted.
  const Case cases[] = {
      {"drums, automatic", with_drums, Mode::automatic, true, 0},
      {"no drums, automatic", without, Mode::automatic, false, 0},
      {"drums, melodic", with_drums, Mode::melodic, false, 1},
      {"no drums, percussive", without, Mode::percussive, true, 0},
  };
  for (const Case& c : cases) {
    tools::MidiOptions options;
    options.mode = c.mode;
    const Compiled out = compile(c.file, options);
    ASSERT_TRUE(out.ok) << c.what << ": " << out.error;
    EXPECT_EQ(out.song.settings(2)[0].second, c.percussive ? "\1" : "\0"s) << c.what;
    EXPECT_EQ(out.report.melodic_voices, c.percussive ? 6 : 9) << c.what;
    // In percussive mode the five drum timbres are sent whether or not a drum plays, and the
    // melody's makes six.
    EXPECT_EQ(out.song.settings(1).size(), c.percussive ? 6u : 1u) << c.what;
    EXPECT_EQ(out.report.drum_notes_dropped, c.drum_notes_dropped) << c.what;
    // The melody gives an on and an off; the drum hit adds two more only where there is one and
    // the mode can play it.
    EXPECT_EQ(notes(out.song).size(), 2u + (c.percussive && c.file == with_drums ? 2 : 0))
        << c.what;
  }
}

// ---- Voices --------------------------------------------------------------------------------

TEST(MidiImport, MoreNotesThanVoicesCutTheOldestMiddleNote) {
  // Ten keys down one tick apart in 3/4; the driver has nine voices. The tenth takes the voice
  // of the second key: the first is the lowest note, which stays.
  std::string track = meta(0, 0x58, bytes({3, 2, 24, 8}));
  // Keys 60, 62 and so on to 78, at ticks 0 to 9.
  for (int i = 0; i < 10; ++i) track += on(i == 0 ? 0 : 1, 0, 60 + 2 * i);
  track += off(100, 0, 60) + end();
  const Compiled out = compile(smf(96, {track}));
  ASSERT_TRUE(out.ok) << out.error;
  const std::vector<Note> n = notes(out.song);
  // Nine ons, then the off and the on of the cut; asserted so that the indexes up to 10 are there.
  ASSERT_GE(n.size(), 11u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(n[i], (Note{static_cast<std::uint32_t>(i), 0x90, i, 60 + 2 * i, 106}));
  // The cut is written as an off for voice 1 at the same tick and ahead of the on that takes the
  // voice over.
  EXPECT_EQ(n[9], (Note{9, 0x80, 1, 62, 0}));
  EXPECT_EQ(n[10], (Note{9, 0x90, 1, 78, 106}));
  EXPECT_EQ(out.report.notes_cut, 1);
  // The count is of the notes that wanted to sound, the tenth included, so it can pass the number
  // of voices.
  EXPECT_EQ(out.report.most_at_once, 10);
  EXPECT_EQ(out.report.first_cut.bar, 1);
  EXPECT_EQ(out.report.first_cut.beat, 1);
  EXPECT_EQ(out.report.first_cut.tick, 9u);
  // Ten notes, less the one cut and key 60, which has its note off.
  EXPECT_EQ(out.report.unended_notes, 8) << "the cut note has no voice left to end";
  const std::string summary = out.report.summary("song.mid");
  EXPECT_TRUE(contains(summary,
                       "dropped: 1 note cut short to free a voice: up to 10 notes sounded at once, "
                       "and 9 voices play them (the first at bar 1 beat 1, 0:00.0)"))
      << summary;
  EXPECT_TRUE(contains(summary, "changed: 8 notes still down at the end of the song, ended there"))
      << summary;

  // Beside the drums there are six; in the second bar of 3/4 (tick 288 on).
  std::string late = meta(0, 0x58, bytes({3, 2, 24, 8})) + on(0, 9, 36) + on(384, 0, 50);
  // With key 50 this makes seven notes at tick 384 for the six voices beside the drums.
  for (int i = 1; i < 7; ++i) late += on(0, 1, 50 + i);
  const Compiled six = compile(smf(96, {late + end(10)}));
  ASSERT_TRUE(six.ok) << six.error;
  EXPECT_EQ(six.report.notes_cut, 1);
  // A bar of 3/4 is 288 ticks, so 384 lies 96 ticks, one beat, into the second bar: beat 2.
  EXPECT_EQ(six.report.first_cut.bar, 2);
  EXPECT_EQ(six.report.first_cut.beat, 2);
}

TEST(MidiImport, NoteOffsComeFirstAtTheirTick) {
  // Nine notes end at tick 96 in track 2 while track 1 starts nine at tick 96: no note is cut.
  std::string starts, ends;
  // Track 1 holds the new notes and comes first in the file. Taken in track order, its nine ons at
  // tick 96 would find all voices still busy.
  for (int i = 0; i < 9; ++i) {
    starts += on(i == 0 ? 96 : 0, 0, 70 + i);
    ends += on(0, 1, 40 + i);
  }
  for (int i = 0; i < 9; ++i) ends += off(i == 0 ? 96 : 0, 1, 40 + i);
  const Compiled out = compile(smf(96, {starts + end(96), ends + end()}));
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.report.notes_cut, 0);
  // Nine and not eighteen: the notes that end at a tick no longer count when those starting there
  // are added.
  EXPECT_EQ(out.report.most_at_once, 9);

  // A note of no length still sounds a tick; a key struck again while down sounds again.
  const Compiled again = compile(smf(96, {on(0, 0, 60) + off(0, 0, 60) + on(10, 0, 62) +
                                          on(10, 0, 62, 90) + off(10, 0, 62) + end()}));
  ASSERT_TRUE(again.ok) << again.error;
  // Key 60 goes off at tick 1 instead of 0. Key 62, struck again at tick 20, is ended and
  // restarted in its own voice, now at 101 for velocity 90, and the one note off at 30 ends it for
  // good.
  EXPECT_EQ(notes(again.song), (std::vector<Note>{{0, 0x90, 0, 60, 106},
                                                  {1, 0x80, 0, 60, 0},
                                                  {10, 0x90, 0, 62, 106},
                                                  {20, 0x80, 0, 62, 0},
                                                  {20, 0x90, 0, 62, 101},
                                                  {30, 0x80, 0, 62, 0}}));
}

TEST(MidiImport, ThePedalHoldsNotesAndIsCutFirst) {
  // Nine notes: the first three held by the pedal after their keys go up; a tenth note takes
  // the oldest held voice; the pedal's release ends the other two.
  std::string track = cc(0, 0, 64, 127);
  // The pedal goes down before these, so the key offs that follow leave their notes sounding.
  for (int i = 0; i < 9; ++i) track += on(0, 0, 50 + i);
  for (int i = 0; i < 3; ++i) track += off(i == 0 ? 10 : 0, 0, 50 + i);
  track += on(10, 0, 70) + cc(10, 0, 64, 0);
  for (int i = 3; i < 9; ++i) track += off(0, 0, 50 + i);
  track += off(0, 0, 70) + end();
  const Compiled out = compile(smf(96, {track}));
  ASSERT_TRUE(out.ok) << out.error;
  std::vector<Note> want;
  for (int i = 0; i < 9; ++i) want.push_back({0, 0x90, i, 50 + i, 106});
  // Key 50 is the lowest note here, and the lowest is otherwise spared, but a note that only the
  // pedal holds gives way before those whose keys are still down.
  want.push_back({20, 0x80, 0, 50, 0});
  want.push_back({20, 0x90, 0, 70, 106});
  // The key offs at the pedal's tick come first and leave their notes to the pedal.
  want.push_back({30, 0x80, 0, 70, 0});
  // Voices 1 and 2 are the pedal's remaining notes, 3 to 8 the keys let go at the same tick. They
  // come in voice order because the pedal's release ends them all together.
  for (int i = 1; i < 9; ++i) want.push_back({30, 0x80, i, 50 + i, 0});
  EXPECT_EQ(notes(out.song), want);
  EXPECT_EQ(out.report.notes_cut, 1);
  // Notes held by the pedal count as sounding: nine of them and the new one.
  EXPECT_EQ(out.report.most_at_once, 10);
}

// ---- Controllers and bends -----------------------------------------------------------------

TEST(MidiImport, VelocityVolumeAndExpressionMakeTheVoicesVolume) {
  // 40 log10 of each as General MIDI asks, on the driver's scale of a loud carrier.
  const Compiled out =
      compile(smf(96, {on(0, 0, 60, 127) + cc(0, 1, 7, 127) + on(0, 1, 62) + on(0, 2, 64) +
                       cc(10, 2, 7, 80) + cc(10, 2, 11, 64) + cc(0, 1, 11, 60) + cc(0, 1, 11, 60) +
                       on(0, 3, 66, 1) + off(10, 0, 60) + cc(0, 0, 7, 0) + end()}));
  ASSERT_TRUE(out.ok) << out.error;
  // Velocity and channel volume weigh alike: 127 with 100 gives 117 either way round, and 100 with
  // 100 gives 106. Velocity 1 still comes out as 1, so the note on is not taken for silence.
  EXPECT_EQ(notes(out.song), (std::vector<Note>{{0, 0x90, 0, 60, 117},
                                                {0, 0x90, 1, 62, 117},
                                                {0, 0x90, 2, 64, 106},
                                                {20, 0x90, 3, 66, 1},
                                                {30, 0x80, 0, 60, 0},
                                                {30, 0x80, 1, 62, 0},
                                                {30, 0x80, 2, 64, 0},
                                                {30, 0x80, 3, 66, 0}}));
  // The player takes key pressure as a sounding voice's volume; nothing for a voice whose
  // volume stays, or whose note has ended.
  std::vector<Note> pressure;
  for (const OutEvent& e : out.song.of_kind(0xA0))
    pressure.push_back({e.tick, 0xA0, e.voice(), e.d1(), e.d2()});
  // Channel 3 goes to 95 when its volume falls to 80 and to 63 when its expression falls to 64.
  // Channel 2's expression is sent twice with the same value and gives one event. Channel 1's
  // volume of 0 comes at the tick where its note has ended and gives none.
  EXPECT_EQ(pressure, (std::vector<Note>{
                          {10, 0xA0, 2, 64, 95}, {20, 0xA0, 2, 64, 63}, {20, 0xA0, 1, 62, 81}}));
}

TEST(MidiImport, BendsFollowEachChannelsRangeOnTheDriversOne) {
  // Channel 2 asks 12 semitones (RPN 0, data entry 12), channel 1 keeps 2: the driver's range
  // is 12, and channel 1's bends are scaled to a sixth.
  const std::string rpn12 = cc(0, 1, 101, 0) + cc(0, 1, 100, 0) + cc(0, 1, 6, 12) + cc(0, 1, 38, 0);
  const Compiled out =
      compile(smf(96, {rpn12 + on(0, 0, 60) + on(0, 1, 64) + bend(10, 0, 0x3FFF) + bend(0, 1, 0) +
                       bend(10, 0, 0x3FF0) + bend(0, 1, 0x1000) + cc(10, 1, 121, 0) +
                       off(10, 0, 60) + bend(0, 0, 0x2000) + off(0, 1, 64) + end()}));
  ASSERT_TRUE(out.ok) << out.error;
  // One range serves the whole song, the widest that a channel asks for: 12 semitones.
  EXPECT_EQ(out.song.settings(3)[0].second, "\x0C");
  // The nine centring bends at tick 0 are left out. The voice stands in for the channel, and
  // velocity holds the 14-bit value put together from its two halves.
  std::vector<Note> bends;
  for (const OutEvent& e : out.song.of_kind(0xE0))
    if (e.tick > 0) bends.push_back({e.tick, 0xE0, e.voice(), 0, e.d2() << 7 | e.d1()});
  // In cents, 200 of 1200: 0x1FFF x 200 / 1200 is 1365 in whole numbers, added to the centre of
  // 0x2000.
  const int sixth = 0x2000 + 0x1FFF * 200 / 1200;
  // Channel 2 has the full range, so its values pass unscaled. Channel 1's step from 0x3FFF to
  // 0x3FF0 is 15 units, or 2.5 after scaling, and is left out. Its return to the centre at tick 40
  // also gives nothing, as its note ends at that tick.
  EXPECT_EQ(bends, (std::vector<Note>{{10, 0xE0, 0, 0, sixth},
                                      {10, 0xE0, 1, 0, 0},
                                      {20, 0xE0, 1, 0, 0x1000},
                                      {30, 0xE0, 1, 0, 0x2000}}))
      << "the second bend of channel 1 changes less than the driver hears; reset all "
         "controllers centres channel 2";

  // Ranges beyond the driver's 12 are held to it; bends of the drums are dropped.
  const std::string rpn24 = cc(0, 0, 101, 0) + cc(0, 0, 100, 0) + cc(0, 0, 6, 24);
  const Compiled wide = compile(smf(96, {rpn24 + on(0, 0, 60) + bend(0, 0, 0) + on(0, 9, 36) +
                                         bend(0, 9, 0) + off(10, 0, 60) + end()}));
  ASSERT_TRUE(wide.ok) << wide.error;
  // The file's 24 semitones become the 12 the driver has, while the report keeps the 24 that were
  // asked for.
  EXPECT_EQ(wide.song.settings(3)[0].second, "\x0C");
  EXPECT_EQ(wide.report.bend_range_wanted, 24);
  EXPECT_EQ(wide.report.drum_bends, 1);
}

TEST(MidiImport, WhatItIgnoresIsCountedAndSaid) {
  // Controllers 99 and 98 select a parameter other than the bend range, so the data entry after
  // them must not be taken for a new range.
  const std::string nrpn = cc(0, 0, 99, 1) + cc(0, 0, 98, 8) + cc(0, 0, 6, 64);
  const std::string track = cc(0, 0, 10, 64) + cc(0, 1, 10, 0) + cc(0, 0, 91, 40) + cc(0, 0, 1, 3) +
                            cc(0, 0, 0, 1) + nrpn + at(0, {0xA0, 60, 3}) + at(0, {0xD0, 4}) +
                            at(0, {0xD0, 5}) + at(0, {0xF0, 1, 0xF7}) + program(0, 9, 16) +
                            on(0, 0, 5) + on(0, 0, 120) + off(10, 0, 5) + off(0, 0, 120) + end();
  const Compiled out = compile(smf(96, {track}));
  ASSERT_TRUE(out.ok) << out.error;
  const tools::MidiReport& r = out.report;
  // The three controllers that make up the parameter message are not in this list; its data entry
  // has a count of its own, checked next.
  EXPECT_EQ(r.ignored_controllers, (std::map<int, int>{{0, 1}, {1, 1}, {10, 2}, {91, 1}}));
  EXPECT_EQ(r.ignored_parameter_data, 1);
  EXPECT_EQ(r.key_pressure, 1);
  EXPECT_EQ(r.channel_pressure, 2);
  EXPECT_EQ(r.sysex, 1);
  EXPECT_EQ(r.drum_programs, 0) << "in the melodic mode channel 10 is no drum kit";
  EXPECT_EQ(r.notes_moved, 2);
  // Octaves into the chip's range, and no pressure or program event reaches the file.
  EXPECT_EQ(notes(out.song)[0].key, 17);
  EXPECT_EQ(notes(out.song)[1].key, 96);
  EXPECT_TRUE(out.song.of_kind(0xA0).empty());
  EXPECT_TRUE(out.song.of_kind(0xC0).empty());
  EXPECT_TRUE(out.song.of_kind(0xD0).empty());
  const std::string summary = r.summary("song.mid");
  for (const char* line :
       {"song.mid: 2 notes in 0:00.1, melodic mode (9 voices), ",
        "  ignored: controllers 0 bank select (1 time), 1 modulation (1 time), 10 pan (2 times), "
        "91 reverb (1 time)\n",
        "  ignored: 1 data entry for parameters other than the bend range\n",
        "  ignored: 1 key pressure message\n", "  ignored: 2 channel pressure messages\n",
        "  ignored: 1 system-exclusive message\n",
        "  changed: 2 notes outside C0 to B7 moved by octaves into it\n"})
    EXPECT_TRUE(contains(summary, line)) << line << " in\n" << summary;
  EXPECT_FALSE(contains(summary, "nothing dropped"));
}

TEST(MidiImport, RefusesWhatThePlayerCannotHave) {
  // A volume change and an end, but no note on.
  const Compiled silent = compile(smf(96, {cc(0, 0, 7, 100) + end(96)}));
  EXPECT_FALSE(silent.ok);
  EXPECT_EQ(silent.error, "song.mid: the file plays no notes");
  // Far more notes than 64000 bytes hold.
  std::string many;
  // An on and an off take at least six bytes even in the shortest form, a delta and two data bytes
  // each, so 12000 notes need 72000 bytes or more.
  for (int i = 0; i < 12000; ++i) many += on(1, 0, 40 + i % 40) + off(1, 0, 40 + i % 40);
  const Compiled big = compile(smf(96, {many + end()}));
  EXPECT_FALSE(big.ok);
  EXPECT_TRUE(contains(big.error, "song.mid: the music file would take ")) << big.error;
  EXPECT_TRUE(contains(big.error, " bytes; the player reads 64000")) << big.error;
}

// ---- The bank ------------------------------------------------------------------------------

TEST(GmBank, EveryProgramAndDrumHasATimbreOfItsOwn) {
  const tools::TimbreSheet& bank = tools::gm_bank();
  // A set of the records themselves and not of their names, so two names for one sound would show
  // as a smaller size.
  std::set<tools::TimbreRecord> records;
  for (int p = 0; p < tools::kPrograms; ++p) {
    // Asserted with the program number counted from 1, as the sheets write it; the lookup below
    // needs the name to be there.
    ASSERT_FALSE(bank.programs[p].empty()) << p + 1;
    ASSERT_TRUE(bank.timbres.count(bank.programs[p])) << p + 1;
    records.insert(bank.timbres.at(bank.programs[p]));
  }
  EXPECT_EQ(records.size(), 128u) << "two programs play the same timbre";
  for (int d = 0; d < tools::kDrums; ++d) EXPECT_FALSE(bank.drums[d].empty()) << d;
  // The printed bank reads as a sheet of its own.
  tools::TimbreSheet again;
  std::string error;
  // With nullptr there is no other bank to fall back on, so the printed text has to define each
  // timbre that it names.
  EXPECT_TRUE(tools::read_timbre_sheet(tools::gm_bank_source(), "bank", nullptr, again, error))
      << error;
  // Every key of General MIDI's percussion map has a drum, but the two whistles.
  for (int key = 35; key <= 81; ++key) {
    const tools::GmDrumKey* k = tools::gm_drum_key(key);
    ASSERT_NE(k, nullptr) << key;
    // A negative drum marks a key that is known by name but has no drum to play it, true of 71 and
    // 72 alone in this range.
    EXPECT_EQ(k->drum < 0, key == 71 || key == 72) << key << " " << k->name;
    // Bass drum and tom-tom are the two drums with a pitch, so their keys need a real note. For
    // the other drums a note of 0 means that the key itself is used, as hit() does below.
    if (k->drum == 0 || k->drum == 2) {
      EXPECT_GE(k->note, 24) << key;
    }
    if (k->drum == 2) {
      EXPECT_LE(k->note, 64) << key << ": the tom-tom keeps to its range";
    }
  }
  // The table goes a little past the range checked above, key 82 being among the drums tested
  // earlier, but it does not reach these two keys.
  EXPECT_EQ(tools::gm_drum_key(26), nullptr);
  EXPECT_EQ(tools::gm_drum_key(88), nullptr);
}

// Plays the bank's timbres through the driver on the test machine with audio switched on, and
// hands the samples to the measuring functions below.
class GmBankSound : public MidiTest {
 protected:
  GmBankSound() : MidiTest(Options{.audio = true}) {}

  // The driver takes a timbre as 16-bit words, one for each byte of the record. The vector must
  // outlive the call that is given its data().
  static std::vector<std::uint16_t> values(const tools::TimbreRecord& r) {
    return std::vector<std::uint16_t>(r.begin(), r.end());
  }
  // The samples of what the driver plays from now until ms milliseconds later.
  std::vector<std::int16_t> play(int voice, int note, int hold_ms, int total_ms) {
    // Synced before the size is read, so that start marks the present moment, and again at the end
    // so that the last stretch is in the copy.
    machine().sync_audio();
    const std::size_t start = samples().size();
    tessera::note_on(static_cast<std::uint16_t>(voice), static_cast<std::int16_t>(note));
    advance_ms(static_cast<std::uint64_t>(hold_ms));
    tessera::note_off(static_cast<std::uint16_t>(voice));
    // hold_ms must not be more than total_ms: the difference is cast to an unsigned type and would
    // become a huge wait.
    advance_ms(static_cast<std::uint64_t>(total_ms - hold_ms));
    machine().sync_audio();
    // A copy, as the machine's own buffer goes on growing with each later note.
    return std::vector<std::int16_t>(samples().begin() + static_cast<long>(start), samples().end());
  }
};

// Samples in a millisecond, in whole numbers: any fraction of the rate is dropped, so positions
// given in milliseconds can fall slightly early.
constexpr std::size_t kMs = pc::kFmSampleRate / 1000;

// The level of a stretch as the root of its mean square. The stretch must not be empty and must
// lie inside s, as neither is checked.
double rms(const std::vector<std::int16_t>& s, std::size_t from_ms, std::size_t to_ms) {
  double sum = 0;
  for (std::size_t i = from_ms * kMs; i < to_ms * kMs; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double((to_ms - from_ms) * kMs));
}

// The pitch of a stretch: the shortest lag whose correlation comes near the best one's.
double pitch(const std::vector<std::int16_t>& s, std::size_t from_ms) {
  // The window is 4096 samples and the longest lag 1199, so s has to reach at least 5295 samples
  // past the start of the stretch.
  const std::size_t from = from_ms * kMs, n = 4096;
  std::vector<double> corr(1200, 0);
  double best = 0;
  // The lags set the range of pitches that can be found, from the sample rate divided by 1199 up
  // to the rate divided by about 20.
  for (std::size_t lag = 20; lag < corr.size(); ++lag) {
    double c = 0, e1 = 0, e2 = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      c += double(s[i]) * s[i + lag];
      e1 += double(s[i]) * s[i];
      e2 += double(s[i + lag]) * s[i + lag];
    }
    // Divided by the energy of both stretches, so a note that dies away is not marked down at long
    // lags. A silent stretch counts as 0 and avoids a division by zero.
    corr[lag] = e1 > 0 && e2 > 0 ? c / std::sqrt(e1 * e2) : 0;
    best = std::max(best, corr[lag]);
  }
  // A steady tone matches itself at two and three periods as well as at one, and the best value
  // may fall on any of these. Taking the first peak within 90% of the best gives the period itself
  // and not a pitch an octave or more too low. The ends are left out because both neighbours are
  // read.
  for (std::size_t lag = 21; lag + 1 < corr.size(); ++lag)
    if (corr[lag] >= 0.9 * best && corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1])
      return pc::kFmSampleRate / double(lag);
  return 0;
}

double crossings_a_second(const std::vector<std::int16_t>& s, std::size_t from_ms,
                          std::size_t to_ms) {
  // Changes of sign, halved, since a wave crosses zero twice in a period: 168 changes in 28 ms
  // come to 3000 a second. The loop starts one sample in because it looks back at the one before.
  int n = 0;
  for (std::size_t i = from_ms * kMs + 1; i < to_ms * kMs; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n * 1000.0 / 2 / double(to_ms - from_ms);
}

// Every program sounds, loud enough and unclipped, and those with a pitch at the note played
// (or octaves above it, as bells and harmonics do). The noises of the sound effects and the
// goblins and the reverse cymbal have none.
TEST_F(GmBankSound, EveryProgramSoundsAtItsNote) {
  const tools::TimbreSheet& bank = tools::gm_bank();
  tessera::sound_cold_init(0x388);
  const double c4 = 261.63;
  for (int p = 0; p < tools::kPrograms; ++p) {
    SCOPED_TRACE(std::to_string(p + 1) + " " + tools::kGmProgramNames[p]);
    const std::vector<std::uint16_t> timbre = values(bank.timbres.at(bank.programs[p]));
    tessera::set_voice_timbre(0, timbre.data());
    tessera::set_voice_volume(0, 127);
    // Held for 600 ms, then 100 ms of release; key 60 is the C4 that the pitch is compared with.
    const std::vector<std::int16_t> s = play(0, 60, 600, 700);
    double loudest = 0;
    std::size_t loudest_at = 0;
    // Windows of 20 ms that overlap by half, the last one from 580 to 600, so a slow swell is
    // measured where it is loudest and not at its start.
    for (std::size_t ms = 0; ms + 20 <= 600; ms += 10) {
      const double r = rms(s, ms, ms + 20);
      if (r > loudest) {
        loudest = r;
        loudest_at = ms;
      }
    }
    EXPECT_GT(loudest, 1000);
    EXPECT_LT(*std::max_element(s.begin(), s.end()), 9000);
    // p counts from 0: 101 is program 102, the goblins, and 119 is program 120, the reverse
    // cymbal, with the sound effects after it.
    const bool noise = p >= 119 || p == 101;
    if (noise) continue;
    // Measured where the note is loudest, but no later than 500 ms, because the window and its
    // lags have to fit before the recording ends.
    const double hz = pitch(s, std::min<std::size_t>(loudest_at, 500));
    const double octaves = std::log2(hz / c4);
    // The distance from a whole number of octaves, at most 0.03 of one, which is 36 cents. Zero
    // octaves is the note itself; the next check refuses anything below it.
    EXPECT_NEAR(octaves, std::round(octaves), 0.03) << hz << " Hz";
    EXPECT_GE(std::round(octaves), 0) << hz << " Hz";
  }
}

TEST_F(GmBankSound, TheDrumsSoundAsTheirKinds) {
  const tools::TimbreSheet& bank = tools::gm_bank();
  tessera::sound_cold_init(0x388);
  // Set before the timbres, as voices 6 to 10 are the five drums only in this mode.
  tessera::set_music_mode(1);
  for (int d = 0; d < tools::kDrums; ++d) {
    const std::vector<std::uint16_t> timbre = values(bank.timbres.at(bank.drums[d]));
    tessera::set_voice_timbre(static_cast<std::uint16_t>(6 + d), timbre.data());
    tessera::set_voice_volume(static_cast<std::uint16_t>(6 + d), 127);
  }
  struct Hit {
    std::vector<std::int16_t> s;
    const tools::GmDrumKey* key;
  };
  auto hit = [&](int key) {
    // Keys passed here must be in the table and have a drum, since neither is checked.
    const tools::GmDrumKey* k = tools::gm_drum_key(key);
    // A recording of 2.5 s is longer than the longest hold, the crash's 2 s, so each drum is let
    // go before the recording ends and the next one starts.
    return Hit{play(6 + k->drum, k->note ? k->note : key, k->hold_ms, 2500), k};
  };
  // The bass drum and the toms: low tones at their notes.
  for (int key : {35, 36, 41, 45, 48, 50, 64}) {
    SCOPED_TRACE(key);
    const Hit h = hit(key);
    EXPECT_GT(rms(h.s, 2, 30), 2000);
    EXPECT_LT(rms(h.s, 400, 430), rms(h.s, 2, 30) / 10) << "it dies away";
    if (h.key->drum == 2) {
      // Equal temperament from A4, key 69, at 440 Hz: note 43 comes to 98 Hz. Only the tom-tom is
      // measured this way, not the bass drum.
      EXPECT_NEAR(pitch(h.s, 5), 440 * std::exp2((h.key->note - 69) / 12.0), 4);
    }
  }
  // The snare, hi-hat and cymbals: noise.
  for (int key : {38, 40, 42, 46, 49, 51}) {
    SCOPED_TRACE(key);
    const Hit h = hit(key);
    EXPECT_GT(rms(h.s, 2, 30), 2000);
    // The snare has to be loud but is let off this check; the hi-hat and cymbals must also cross
    // zero as often as a high noise does.
    if (h.key->drum != 1) {
      EXPECT_GT(crossings_a_second(h.s, 2, 30), 3000);
    }
  }
  // Open rings on where closed stops, a crash where a ride stops.
  EXPECT_LT(rms(hit(42).s, 100, 130) * 20, rms(hit(46).s, 100, 130));
  EXPECT_LT(rms(hit(51).s, 600, 630) * 4, rms(hit(49).s, 600, 630));
}

// ---- make-music and render-mdi -------------------------------------------------------------

class MakeMusic : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Binary, so that a byte 0x0A inside a MIDI file is not changed into a line ending.
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  // Runs a program to its end and gives its exit status. Both outputs are read anew each time, so
  // out_ and err_ speak of the latest run only.
  int run(const std::string& program, const std::string& args) {
    const int status = scratch::run(program + " " + args, path("out"), path("err"));
    out_ = scratch::read(path("out"));
    err_ = scratch::read(path("err"));
    return status;
  }
  int make_music(const std::string& args) { return run(MAKE_MUSIC, args); }

  scratch::Dir dir_{"rc-midi"};
  std::string out_, err_;
};

TEST_F(MakeMusic, TellsAMidiFileFromAScoreAndSaysWhatItDropped) {
  std::string chord = cc(0, 0, 10, 30);
  // Ten keys at one tick for nine voices, which gives the report a cut note to name; the pan
  // controller before them gives it something ignored.
  for (int i = 0; i < 10; ++i) chord += on(0, 0, 60 + i);
  write("song.mid", smf(96, {chord + end(96)}));
  ASSERT_EQ(make_music(path("song.mid") + " " + path("song.mdi")), 0) << err_;
  EXPECT_EQ(scratch::read(path("song.mdi")).substr(0, 4), "MThd");
  // All ten notes are counted, the cut one too. The time is one quarter at the default tempo, half
  // a second.
  EXPECT_TRUE(contains(err_, path("song.mid") + ": 10 notes in 0:00.5, melodic mode (9 voices)"))
      << err_;
  EXPECT_TRUE(contains(err_, "  channel 1, program 1 (Acoustic Grand Piano): grand-piano\n"))
      << err_;
  EXPECT_TRUE(contains(err_, "  dropped: 1 note cut short to free a voice")) << err_;
  EXPECT_TRUE(contains(err_, "  ignored: controllers 10 pan (1 time)\n")) << err_;
  // The report goes to the error output, and the standard output stays empty.
  EXPECT_TRUE(out_.empty());
  // With --quiet the same file, with the same losses, says nothing.
  ASSERT_EQ(make_music("--quiet --mode melodic " + path("song.mid") + " " + path("q.mdi")), 0);
  EXPECT_TRUE(err_.empty()) << err_;

  // A score compiles as before, with the interface it always had.
  write("tune.score", "timbre t\n  modulator mult 1\n  carrier mult 1\npart 0 t\nc4:1 |\n");
  ASSERT_EQ(make_music(path("tune.score") + " " + path("tune.mdi")), 0) << err_;
  EXPECT_TRUE(err_.empty()) << err_;
  EXPECT_EQ(scratch::read(path("tune.mdi")).substr(0, 4), "MThd");

  // A sheet of the maker's timbres.
  write("mine.score",
        "timbre hollow\n  modulator mult 2 fm 1 level 20\n  carrier mult 1\n"
        "program 1-8 hollow\n");
  ASSERT_EQ(make_music("--timbres " + path("mine.score") + " " + path("song.mid") + " " +
                       path("mine.mdi")),
            0)
      << err_;
  EXPECT_TRUE(contains(err_, "program 1 (Acoustic Grand Piano): hollow (yours)")) << err_;
}

TEST_F(MakeMusic, HelpsAndRefusesBadUse) {
  ASSERT_EQ(make_music("--help"), 0);
  for (const char* part :
       {"usage: make-music [OPTIONS] INPUT OUT.mdi", "\"MThd\"", "--timbres SHEET", "--mode MODE",
        "--bank", "--quiet", "--version", "render-mdi"})
    EXPECT_TRUE(contains(out_, part)) << part;
  ASSERT_EQ(make_music("--version"), 0);
  // rfind from position 0 can match only at the start, so the output must begin with the program's
  // name.
  EXPECT_EQ(out_.rfind("make-music ", 0), 0u) << out_;
  ASSERT_EQ(make_music("--bank"), 0);
  EXPECT_EQ(out_, tools::gm_bank_source());

  // A data byte where a status belongs, the first event of the track at byte 22, as the expected
  // message says.
  write("bad.mid", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x3C, 0x40})));
  write("tune.score", "timbre t\n  modulator mult 1\n  carrier mult 1\npart 0 t\nc4:1 |\n");
  write("sheet.score", "program 1 nothing\n");
  write("song.mid", smf(96, {on(0, 0, 60) + end(96)}));
  // Status 2 is for a command line that cannot be used, 1 for a file that cannot be read or
  // compiled.
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "usage: make-music"},
      {"--frobnicate a b", 2, "make-music: unknown option --frobnicate (see --help)"},
      {"--mode loud a b", 2, "make-music: --mode is melodic, percussive or auto, not 'loud'"},
      {"a b --timbres", 2, "make-music: --timbres needs a value"},
      {"--mode melodic " + path("tune.score") + " " + path("x.mdi"), 2,
       "--timbres and --mode are for MIDI files"},
      {path("missing.mid") + " " + path("x.mdi"), 1, "make-music: " + path("missing.mid")},
      {path("bad.mid") + " " + path("x.mdi"), 1,
       "make-music: " + path("bad.mid") + ": track 1, event at byte 22: data byte 0x3C"},
      {"--timbres " + path("sheet.score") + " " + path("song.mid") + " " + path("x.mdi"), 1,
       "make-music: " + path("sheet.score") + ":1: no timbre 'nothing'"},
  };
  // Every case that gets as far as an output file names the same x.mdi, so the one check after the
  // loop covers them all.
  for (const auto& c : cases) {
    EXPECT_EQ(make_music(c.args), c.status) << c.args;
    EXPECT_TRUE(contains(err_, c.message)) << c.args << ": " << err_;
  }
  EXPECT_FALSE(std::ifstream(path("x.mdi")).good()) << "nothing is written on an error";
}

// A MIDI file compiled by make-music and played by render-mdi on the library's player: its
// notes and drums sound at their times, at their pitches, and the song loops.
TEST_F(MakeMusic, AMidiFilePlaysItsNotesAtTheirTimesInRenderMdi) {
  // 96 a quarter at 96 a minute: 0.625 s a beat. A flute C5 on beat 1, silence, a violin E4
  // on beat 3, a snare on beat 4; the song lasts a bar of 4/4, 2.5 s.
  write("song.mid", smf(96, {tempo(0, 625000) + meta(0, 0x58, bytes({4, 2, 24, 8})) + end(384),
                             program(0, 0, 73) + program(0, 1, 40) + on(0, 0, 72) + off(48, 0, 72) +
                                 on(144, 1, 64) + off(48, 1, 64) + on(48, 9, 38) + end(96)}));
  ASSERT_EQ(make_music(path("song.mid") + " " + path("song.mdi")), 0) << err_;
  ASSERT_EQ(run(RENDER_MDI, path("song.mdi") + " " + path("song.wav") + " 5"), 0) << err_;
  const std::string wav = scratch::read(path("song.wav"));
  // The samples follow a 44-byte header at two bytes each, on one channel; the 5 is the number of
  // seconds asked for.
  ASSERT_GT(wav.size(), 44u + 2 * 5 * pc::kFmSampleRate);
  std::vector<std::int16_t> s((wav.size() - 44) / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[44 + 2 * i]) |
                                     static_cast<std::uint8_t>(wav[45 + 2 * i]) << 8);
  // Where the sound first rises above a level, in seconds, from a time on.
  const auto onset = [&](double from, int above) {
    // If nothing rises above the level this gives the end of the recording, which lies outside the
    // expected ranges and so fails the check.
    std::size_t i = static_cast<std::size_t>(from * pc::kFmSampleRate);
    while (i < s.size() && std::abs(s[i]) <= above) ++i;
    return double(i) / pc::kFmSampleRate;
  };
  // The chip's set-up and the song's settings take a few milliseconds before time 0; a pass
  // starts again a tick (6.5 ms) and its settings after the last one ended. The snare strikes
  // at once, and gives the time of each pass; the flute and violin take some milliseconds
  // to swell.
  std::vector<double> origins;
  // The snare is on beat 4, 3 x 0.625 = 1.875 s into a pass. The search starts at 1.7 s, after the
  // violin was let go at 1.5625 s, and the high level of 1500 keeps its tail from being taken for
  // the strike. Subtracting 1.875 gives the start of the pass.
  for (double rough : {0.0, 2.5}) origins.push_back(onset(rough + 1.7, 1500) - 1.875);
  EXPECT_GT(origins[0], 0.0);
  EXPECT_LT(origins[0], 0.06);
  EXPECT_NEAR(origins[1] - origins[0], 2.5 + 0.0065, 0.003);
  for (double pass : origins) {
    SCOPED_TRACE(pass);
    // Times here are seconds from the start of the pass, turned into the whole milliseconds that
    // rms() and pitch() take.
    const auto level = [&](double from, double to) {
      return rms(s, static_cast<std::size_t>((pass + from) * 1000),
                 static_cast<std::size_t>((pass + to) * 1000));
    };
    const auto hz = [&](double at) {
      return pitch(s, static_cast<std::size_t>((pass + at) * 1000));
    };
    // Up to 30 ms after the beat. The search begins 10 ms early, so in the second pass it also
    // needs the snare of the first to have died down by then.
    EXPECT_NEAR(onset(pass - 0.01, 200) - pass, 0.015, 0.015) << "the flute";
    EXPECT_GT(level(0.05, 0.3), 400) << "the flute";
    // Key 72, an octave above the C4 of 261.63 Hz.
    EXPECT_NEAR(hz(0.1), 523.25, 5);
    EXPECT_LT(level(0.6, 1.2), 60) << "the rest";
    // Beat 3 is at 2 x 0.625 = 1.25 s, and the same 15 ms are allowed for the swell.
    EXPECT_NEAR(onset(pass + 1.0, 200) - pass, 1.265, 0.015) << "the violin";
    EXPECT_GT(level(1.3, 1.5), 400) << "the violin";
    // Key 64. At 1.35 s the violin is past its attack and its key is still down.
    EXPECT_NEAR(hz(1.35), 329.63, 4);
    // The stretches just before and just after 1.875 s: the strike has to be at least four times
    // as loud as what is left of the violin.
    EXPECT_LT(level(1.80, 1.87), level(1.88, 1.95) / 4) << "the snare";
  }
}

}  // namespace
