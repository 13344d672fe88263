// The score compiler: what it refuses and where, the file it writes, and its songs played by
// the library's own player on the virtual machine, the game's two songs among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/midi.h"
#include "tests/support/midi_fixture.h"
#include "tools/music/score.h"

namespace {

// ---- Reading the written file back --------------------------------------------------------

struct FileEvent {
  std::uint32_t tick;
  std::string bytes;  // status byte and data; metas from 0xFF on
};

struct SongFile {
  int format = -1;
  int division = 0;
  std::vector<std::vector<FileEvent>> tracks;
};

std::uint32_t be(const std::string& s, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(s.at(at + i));
  return v;
}

std::uint32_t vlq(const std::string& s, std::size_t& at) {
  std::uint32_t v = 0;
  unsigned char b = 0;
  do {
    b = static_cast<unsigned char>(s.at(at++));
    v = v << 7 | (b & 0x7F);
  } while (b & 0x80);
  return v;
}

// Our writer uses no running status, so every event carries its status byte.
SongFile read_song(const std::string& s) {
  SongFile song;
  if (s.substr(0, 4) != "MThd") return song;
  song.format = static_cast<int>(be(s, 8, 2));
  song.division = static_cast<int>(be(s, 12, 2));
  std::size_t at = 8 + be(s, 4, 4);
  for (std::uint32_t t = 0; t < be(s, 10, 2); ++t) {
    EXPECT_EQ(s.substr(at, 4), "MTrk");
    const std::size_t end = at + 8 + be(s, at + 4, 4);
    at += 8;
    std::vector<FileEvent> events;
    std::uint32_t tick = 0;
    while (at < end) {
      tick += vlq(s, at);
      const std::size_t start = at;
      const unsigned char status = static_cast<unsigned char>(s.at(at++));
      if (status == 0xFF) {
        ++at;
        const std::uint32_t n = vlq(s, at);
        at += n;
      } else {
        at += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      }
      events.push_back({tick, s.substr(start, at - start)});
    }
    EXPECT_EQ(at, end) << "track " << t;
    song.tracks.push_back(events);
  }
  return song;
}

bool is_end(const FileEvent& e) {
  return e.bytes == std::string("\xFF\x2F\x00", 3);
}

// The FM setting of code `code` in a sequencer-specific event, without its prefix and code.
bool fm_setting(const FileEvent& e, int code, std::string& data) {
  const std::string prefix = std::string("\xFF\x7F", 2);
  if (e.bytes.compare(0, 2, prefix) != 0) return false;
  std::size_t at = 2;
  const std::uint32_t n = vlq(e.bytes, at);
  const std::string body = e.bytes.substr(at, n);
  if (body.size() < 5 || body.compare(0, 3, std::string("\0\0\x3F", 3)) != 0 ||
      be(body, 3, 2) != static_cast<std::uint32_t>(code))
    return false;
  data = body.substr(5);
  return true;
}

std::string compile(const std::string& source) {
  std::string mdi, error;
  EXPECT_TRUE(tools::compile_score(source, "song.score", mdi, error)) << error;
  return mdi;
}

const std::string kTimbres =
    "timbre lead\n"
    "  modulator ksl 1 mult 3 feedback 5 fm 1 attack 14 sustain 2 hold 1 decay 4 release 6 "
    "level 20 am 1 vibrato 1 ksr 1 wave 2\n"
    "  carrier mult 1 attack 13 sustain 1 hold 1 decay 3 release 7 level 0 wave 1\n"
    "timbre drum\n"
    "  modulator mult 1 attack 15 sustain 15 decay 7 release 7 level 3\n"
    "  carrier mult 1 attack 15 sustain 15 decay 5 release 5\n";

// ---- What the compiler refuses ------------------------------------------------------------

TEST(MusicScore, BadInputIsRefusedWithItsLine) {
  const std::string parts = kTimbres + "part 0 lead\n";
  struct Case {
    const char* what;
    std::string source;
    std::string error;
  };
  const Case cases[] = {
      {"no part", "division 96\n", "song.score: the score has no part"},
      {"a word before any part", "tempo 90\nhello 3\n",
       "song.score:2: 'hello' is no statement, and no part is open"},
      {"tempo out of range", "tempo 400\n", "song.score:1: tempo 400 is not a number from 20"},
      {"bad meter", "meter 4/3\n", "song.score:1: meter takes beats/unit"},
      {"bad mode", "mode loud\n", "song.score:1: mode is 'melodic' or 'percussive'"},
      {"header after a part", parts + "c4:1 |\ndivision 48\n",
       "song.score:9: 'division' belongs before the first part"},
      {"operator outside a timbre", "modulator mult 1\n",
       "song.score:1: 'modulator' outside a timbre"},
      {"operator value out of range", "timbre t\n  modulator level 64\n",
       "song.score:2: level 64 is not a number from 0 to 63"},
      {"unknown operator value", "timbre t\n  carrier loudness 3\n",
       "song.score:2: 'loudness' is no operator value"},
      {"value without a number", "timbre t\n  carrier mult\n",
       "song.score:2: operator values come in pairs"},
      {"feedback on the carrier", "timbre t\n  carrier feedback 3\n",
       "song.score:2: feedback belongs to the channel"},
      {"a timbre defined twice", "timbre t\ntimbre t\n",
       "song.score:2: timbre 't' is defined twice"},
      {"an undefined timbre", "part 0 nothing\n", "song.score:1: no timbre 'nothing'"},
      {"a timbre without carrier", "timbre t\n  modulator mult 1\npart 0 t\n",
       "song.score:3: timbre 't' has no carrier line, which voice 0 plays"},
      {"a voice of the other mode", kTimbres + "part 9 lead\n",
       "song.score:7: voice 9 does not exist in melodic mode"},
      {"two parts for a voice", parts + "c4:1\npart 0 lead\nc4:1\n",
       "song.score:9: voice 0 has a second part"},
      {"no note", parts + "c4:4 h4 c4 c4\n", "song.score:8: 'h4' is no note, rest or setting"},
      {"no octave", parts + "c4:4 e c4 c4\n", "song.score:8: 'e' is no note"},
      {"above the chip", parts + "c8:1\n", "song.score:8: note 'c8' lies outside the chip's"},
      {"below the chip", parts + "b-1:1\n", "song.score:8: 'b-1:1' is no note"},
      {"bad length", parts + "c4:3\n", "song.score:8: length '3'"},
      {"bad dots", parts + "c4:4.x\n", "song.score:8: length '4.x'"},
      {"a length of no whole ticks", "division 24\n" + kTimbres + "part 0 lead\nc4:64\n",
       "song.score:9: length '64' is no whole number of ticks"},
      {"a bar line mid-bar", parts + "c4:4 c4 c4 |\n",
       "song.score:8: bar line 288 ticks into a bar of 384"},
      {"a bar line mid-bar in 3/4", "meter 3/4\n" + parts + "c4:2 | c4:4\n",
       "song.score:9: bar line 192 ticks into a bar of 288"},
      {"bad velocity", parts + "v=0 c4:1\n", "song.score:8: 'v=0': v is a number from 1 to 127"},
      {"bad gate", parts + "gate=101 c4:1\n", "song.score:8: 'gate=101'"},
      {"bad tempo change", parts + "t=10 c4:1\n", "song.score:8: 't=10'"},
      {"a tie into a rest", parts + "c4:2~\nr:2\n", "song.score:8: '~' must lead to a note"},
      {"a tie at the end", parts + "c4:2 c4:2~\n", "song.score:8: '~' must lead to a note"},
      {"a repeat never closed", parts + "c4:4\n[ c4 c4\nc4\n", "song.score:9: '[' is never closed"},
      {"a repeat never opened", parts + "c4:4 ]2\n", "song.score:8: ']' without '['"},
      {"a repeat without count", parts + "[ c4:1 ]\n", "song.score:8: a repeat ends with ]N"},
      {"parts of different lengths", "mode percussive\n" + parts + "c4:1 |\npart 1 lead\nc4:2\n",
       "song.score:10: the part lasts 192 ticks, the first one (line 8) 384"},
      {"an empty part", parts, "song.score:7: the part holds no music"},
      {"a hit on a pitched voice", parts + "x:4\n", "song.score:8: 'x' is for the unpitched"},
      {"a note on an unpitched drum", "mode percussive\n" + kTimbres + "part 7 drum\nc4:4\n",
       "song.score:9: voice 7 is an unpitched drum: write x"},
      {"a tied drum", "mode percussive\n" + kTimbres + "part 6 drum\nc2:4~ c2:4\n",
       "song.score:9: a drum cannot be tied or slurred"},
      {"a gap the player cannot wait", parts + "c4:16 [ [ r:1 ]20 ]9 c4:16\n",
       "song.score:7: nothing happens for 69120 ticks"},
      {"repeats without end", parts + "[ [ [ [ c4:64 ]99 ]99 ]99 ]99\n",
       "song.score:8: the repeats make more than 100000"},
      {"a file the player would cut", parts + "[ [ c4:64 d4 ]90 ]50\n",
       "song.score: the music file would take"},
  };
  for (const Case& c : cases) {
    std::string mdi, error;
    EXPECT_FALSE(tools::compile_score(c.source, "song.score", mdi, error)) << c.what;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what << ": " << error;
  }
}

// ---- The file it writes -------------------------------------------------------------------

TEST(MusicScore, TheFirstTrackSetsTempoModeBendRangeAndTimbresAtTimeZero) {
  const SongFile song =
      read_song(compile("division 120\ntempo 90\nmode percussive\nbend-range 5\n" + kTimbres +
                        "part 0 lead\nc4:1 | t=60 c4:1 |\n"
                        "part 7 drum\nx:1 | x:1 |\n"));
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.division, 120);
  ASSERT_EQ(song.tracks.size(), 3u);
  const auto& conductor = song.tracks[0];
  ASSERT_GE(conductor.size(), 6u);
  EXPECT_EQ(conductor[0].bytes, std::string("\xFF\x51\x03\x0A\x2C\x2A", 6));  // 666666 us
  std::string data;
  ASSERT_TRUE(fm_setting(conductor[1], 2, data));
  EXPECT_EQ(data, std::string(1, '\1'));
  ASSERT_TRUE(fm_setting(conductor[2], 3, data));
  EXPECT_EQ(data, std::string(1, '\5'));
  // The timbre record in the driver's order: modulator 0-12, carrier 0-12, the two waves.
  ASSERT_TRUE(fm_setting(conductor[3], 1, data));
  const std::string lead = {0, 1, 3,  5, 14, 2, 1, 4, 6, 20, 1, 1, 1, 1, 0,
                            1, 0, 13, 1, 1,  3, 7, 0, 0, 0,  0, 0, 2, 1};
  EXPECT_EQ(data, lead);
  // The melodic voice's bend is centred; the drum has none.
  EXPECT_EQ(conductor[4].bytes, std::string("\xE0\x00\x40", 3));
  ASSERT_TRUE(fm_setting(conductor[5], 1, data));
  EXPECT_EQ(data.substr(0, 6), std::string("\x07\x00\x01\x00\x0F\x0F", 6));
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(conductor[i].tick, 0u) << i;
  // The mark after time 0, the tempo change at the second bar, the end after two bars.
  EXPECT_EQ(conductor[6].tick, 1u);
  EXPECT_EQ(conductor[6].bytes.substr(0, 2), "\xFF\x06");
  EXPECT_EQ(conductor[7].tick, 480u);
  EXPECT_EQ(conductor[7].bytes, std::string("\xFF\x51\x03\x0F\x42\x40", 6));
  for (const auto& track : song.tracks) {
    ASSERT_FALSE(track.empty());
    EXPECT_TRUE(is_end(track.back()));
    EXPECT_EQ(track.back().tick, 960u);
  }
}

struct Note {
  std::uint32_t tick;
  int status;
  int key;
  int velocity;
  friend bool operator==(const Note&, const Note&) = default;
};

TEST(MusicScore, NotesLengthsTiesSlursGatesAndRepeats) {
  struct Case {
    const char* music;
    std::vector<Note> notes;
  };
  const Case cases[] = {
      {"c4:4 d4 e4:2",
       {{0, 0x90, 60, 100},
        {96, 0x80, 60, 0},
        {96, 0x90, 62, 100},
        {192, 0x80, 62, 0},
        {192, 0x90, 64, 100},
        {384, 0x80, 64, 0}}},
      {"f#3:4. bb3:8 c#5:2",
       {{0, 0x90, 54, 100},
        {144, 0x80, 54, 0},
        {144, 0x90, 58, 100},
        {192, 0x80, 58, 0},
        {192, 0x90, 73, 100},
        {384, 0x80, 73, 0}}},
      {"c4:8t c4 c4 r:8 c4:4.. r:16 r:8",
       {{0, 0x90, 60, 100},
        {32, 0x80, 60, 0},
        {32, 0x90, 60, 100},
        {64, 0x80, 60, 0},
        {64, 0x90, 60, 100},
        {96, 0x80, 60, 0},
        {144, 0x90, 60, 100},
        {312, 0x80, 60, 0}}},
      // A tie makes one note; a slur keeps the key down and only changes the pitch.
      {"c4:2~ c4:4 r:4", {{0, 0x90, 60, 100}, {288, 0x80, 60, 0}}},
      {"c4:2~ d4:4~ e4:4",
       {{0, 0x90, 60, 100}, {192, 0x90, 62, 100}, {288, 0x90, 64, 100}, {384, 0x80, 64, 0}}},
      {"v=90 gate=50 c4:2 v=127 gate=100 d4:2",
       {{0, 0x90, 60, 90}, {96, 0x80, 60, 0}, {192, 0x90, 62, 127}, {384, 0x80, 62, 0}}},
      {"[ c4:8 [ d4:16 ]2 ]2 r:2",
       {{0, 0x90, 60, 100},
        {48, 0x80, 60, 0},
        {48, 0x90, 62, 100},
        {72, 0x80, 62, 0},
        {72, 0x90, 62, 100},
        {96, 0x80, 62, 0},
        {96, 0x90, 60, 100},
        {144, 0x80, 60, 0},
        {144, 0x90, 62, 100},
        {168, 0x80, 62, 0},
        {168, 0x90, 62, 100},
        {192, 0x80, 62, 0}}},
  };
  for (const Case& c : cases) {
    const SongFile song = read_song(compile(kTimbres + "part 3 lead\n" + c.music + " |\n"));
    ASSERT_EQ(song.tracks.size(), 2u) << c.music;
    std::vector<Note> notes;
    for (const FileEvent& e : song.tracks[1]) {
      if (is_end(e)) continue;
      ASSERT_EQ(e.bytes.size(), 3u) << c.music;
      notes.push_back({e.tick, static_cast<unsigned char>(e.bytes[0]) & 0xF0,
                       static_cast<unsigned char>(e.bytes[1]),
                       static_cast<unsigned char>(e.bytes[2])});
      EXPECT_EQ(static_cast<unsigned char>(e.bytes[0]) & 0x0F, 3) << c.music;
    }
    EXPECT_EQ(notes, c.notes) << c.music;
  }
}

// ---- Played by the library's player ------------------------------------------------------

class MusicPlayback : public MidiTest {
 protected:
  // Plays the file; the writes from then on are the song's.
  void play(const std::string& mdi) {
    write_file("song.mdi", mdi);
    start_ = mark();
    start_time_ = now();
    ASSERT_EQ(tessera::play_midi("song.mdi"), 0);
  }
  // Times, in ticks of the divisor from the start, at which the bit of reg goes from 0 to 1:
  // a key pressed.
  std::vector<double> rises(int reg, int bit, std::uint32_t divisor) const {
    std::vector<double> out;
    int before = 0;
    for (std::size_t i = start_; i < fm_writes().size(); ++i) {
      const FmWrite& w = fm_writes()[i];
      if (w.reg != reg) continue;
      if ((w.value & bit) && !(before & bit))
        out.push_back(double((w.time - start_time_).clocks) / divisor);
      before = w.value;
    }
    return out;
  }

  std::vector<int> values(int reg) const {
    std::vector<int> out;
    for (std::size_t i = start_; i < fm_writes().size(); ++i)
      if (fm_writes()[i].reg == reg) out.push_back(fm_writes()[i].value);
    return out;
  }

  std::size_t start_ = 0;
  pc::MachineTime start_time_;
};

// At time 0 of every pass the player writes the mode and the timbres, 41 us a register: the
// keys of time 0 sound that long after the pass starts, and a pass lasts that much longer than
// its ticks. The setup of the game's songs stays well under this.
constexpr double kSetupMs = 30;

// Keys of two passes against the ticks of the first: all of the first pass late by one delay,
// up to the setup, within a tick; the second pass the first again, a pass (and a setup) later.
void expect_passes(const std::vector<double>& got, const std::vector<double>& first,
                   std::uint32_t pass, std::uint32_t divisor, const std::string& what) {
  const double setup = kSetupMs * 1193.182 / divisor;
  const std::size_t n = first.size();
  ASSERT_GE(got.size(), 2 * n) << what;
  std::size_t later = 0;  // the first key after time 0 gives the delay
  while (later + 1 < n && first[later] == 0) ++later;
  const double delay = got[later] - first[later];
  EXPECT_GE(delay, -1.01) << what;
  EXPECT_LE(delay, setup) << what;
  for (std::size_t i = 0; i < n; ++i) {
    if (first[i] == 0) {
      EXPECT_GE(got[i], 0) << what << ", key " << i;
      EXPECT_LE(got[i], setup) << what << ", key " << i;
    } else {
      EXPECT_NEAR(got[i] - first[i], delay, 1.01) << what << ", key " << i;
    }
    EXPECT_NEAR(got[n + i] - got[n], got[i] - got[0], 1.01) << what << ", second pass, key " << i;
  }
  EXPECT_GE(got[n] - got[0], pass - 1.01) << what;
  EXPECT_LE(got[n] - got[0], pass + setup) << what;
}

// Register 0xBD's key bits of the drums 6 to 10.
constexpr int kDrumBit[5] = {0x10, 0x08, 0x04, 0x02, 0x01};

TEST_F(MusicPlayback, NotesAndDrumsSoundAtTheirTicksAndThePassRepeatsWhole) {
  tessera::init_midi();
  ASSERT_EQ(tessera::fm_ok, 1);
  // 120 quarters a minute at 96 ticks: divisor 6218; a pass of 384 ticks. The notes of time 0
  // come again one tick after the pass ends, all later ones a whole pass after their first time.
  play(compile("tempo 120\nmode percussive\n" + kTimbres +
               "part 0 lead\nc4:4 e4 g4:2 |\n"
               "part 6 drum\nc2:2 c2 |\n"
               "part 7 drum\nr:4 x r x |\n"));
  EXPECT_EQ(pit0_divisors().back(), 6218u);
  advance_ms(4100);
  expect_passes(rises(0xB0, 0x20, 6218), {0, 96, 192}, 384, 6218, "melody");
  expect_passes(rises(0xBD, kDrumBit[0], 6218), {0, 192}, 384, 6218, "bass drum");
  expect_passes(rises(0xBD, kDrumBit[1], 6218), {96, 288}, 384, 6218, "snare");
  // c4, e4 and g4: F-numbers 690 and 869 at block 3, 517 at block 4.
  const std::vector<int> a0 = values(0xA0);
  const std::vector<int> melody = {0xB2, 0x65, 0x05};
  EXPECT_NE(std::search(a0.begin(), a0.end(), melody.begin(), melody.end()), a0.end());
  // The timbres reached the driver after the mode, which would have reloaded its defaults.
  const std::uint8_t modulator[14] = {1, 3, 5, 14, 2, 1, 4, 6, 20, 1, 1, 1, 1, 2};
  const std::uint8_t carrier[14] = {0, 1, 0, 13, 1, 1, 3, 7, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(tessera::paramSlot[0][i], modulator[i]) << i;
    EXPECT_EQ(tessera::paramSlot[3][i], carrier[i]) << i;
  }
  EXPECT_EQ(tessera::paramSlot[16][3], 15);  // the snare's attack
  EXPECT_EQ(tessera::percussion, 1);
}

TEST_F(MusicPlayback, ASlurKeepsTheKeyDownWhileThePitchMoves) {
  tessera::init_midi();
  play(compile(kTimbres + "part 0 lead\nc4:4~ d4~ e4 r |\n"));
  advance_ms(1900);  // within the first pass
  EXPECT_EQ(rises(0xB0, 0x20, 6218).size(), 1u);
  // Three pitches with the key down, then the key up at the end of the third.
  const std::vector<int> b0 = values(0xB0);
  ASSERT_GE(b0.size(), 4u);
  int downs = 0;
  for (int v : b0) downs += (v & 0x20) != 0;
  EXPECT_EQ(downs, 3);
  EXPECT_EQ(b0.back() & 0x20, 0);
}

// The game's songs as built: every key of every voice at its tick in the first pass, and
// again a pass later.
TEST_F(MusicPlayback, TheGamesSongsPlayEveryNoteAtItsTickAndLoop) {
  tessera::init_midi();
  for (const char* name : {"ma.mdi", "ending.mdi"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(RC_BINARY_DIR) + "/data/" + name, std::ios::binary);
    ASSERT_TRUE(in) << "the song is built with the game's data";
    std::stringstream bytes;
    bytes << in.rdbuf();
    const SongFile song = read_song(bytes.str());
    ASSERT_GE(song.tracks.size(), 2u);
    const std::uint32_t pass = song.tracks[0].back().tick;
    // Ticks are counted at the first tempo, which the song keeps.
    const std::string& tempo = song.tracks[0][0].bytes;
    ASSERT_EQ(tempo.substr(0, 3), std::string("\xFF\x51\x03", 3));
    for (std::size_t i = 1; i < song.tracks[0].size(); ++i)
      ASSERT_NE(song.tracks[0][i].bytes.substr(0, 2), "\xFF\x51") << "a tempo change: count by it";
    const std::uint32_t divisor =
        be(tempo, 3, 3) / 1000 * 1194 / static_cast<std::uint32_t>(song.division);
    for (const auto& track : song.tracks) {
      ASSERT_TRUE(is_end(track.back()));
      EXPECT_EQ(track.back().tick, pass);
    }

    tessera::close_midi();
    tessera::init_midi();
    play(bytes.str());
    advance_us(static_cast<std::uint64_t>(2.0 * pass * divisor / 1.193182) + 200000);
    for (std::size_t t = 1; t < song.tracks.size(); ++t) {
      // A key goes down at a note on after silence; a note on while one sounds is a slur.
      std::vector<double> want;
      int channel = -1;
      bool sounding = false;
      for (const FileEvent& e : song.tracks[t]) {
        const int status = static_cast<unsigned char>(e.bytes[0]);
        if ((status & 0xF0) == 0x80) sounding = false;
        if ((status & 0xF0) != 0x90) continue;
        channel = status & 0x0F;
        if (!sounding) want.push_back(e.tick);
        sounding = true;
      }
      ASSERT_GE(channel, 0) << "track " << t << " plays nothing";
      const auto got = channel < 6 ? rises(0xB0 + channel, 0x20, divisor)
                                   : rises(0xBD, kDrumBit[channel - 6], divisor);
      expect_passes(got, want, pass, divisor, "voice " + std::to_string(channel));
    }
  }
}

}  // namespace
