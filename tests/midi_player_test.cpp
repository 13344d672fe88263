// The music player on the virtual machine: small music files written by the tests, played
// through the timer service, checked on the FM writes and PIT divisors they cause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lib/midi.h"
#include "platform/interrupts.h"
#include "platform/machine_time.h"
#include "tests/support/midi_fixture.h"

using namespace tessera;
using Writes = std::vector<std::pair<int, int>>;

namespace {

// ---- Music files -------------------------------------------------------------------------

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  // The cast keeps the low 8 bits, so callers can write status bytes such as 0x90 as plain ints
  // without a narrowing error.
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Encodes a MIDI variable-length quantity: 7 bits a byte, highest group first, with the top bit
// set on all but the last byte. The last byte is built first and the rest are inserted in front of
// it. 96 gives 60, and 65546 gives 84 80 0A.
std::string vlq(std::uint32_t v) {
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return s;
}

std::string be32(std::uint32_t v) {
  return bytes({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)});
}

// An event as it stands in a track: the wait in ticks since the event before it, then its bytes. A
// list that begins with a data byte makes a running-status event.
std::string ev(std::uint32_t delta, std::initializer_list<int> list) {
  return vlq(delta) + bytes(list);
}

// The delta counts towards the length of the song, so it decides how long the last events sound
// before the song starts over.
std::string end_track(std::uint32_t delta = 0) {
  return ev(delta, {0xFF, 0x2F, 0x00});
}

// The tempo is in microseconds a quarter note, held in three bytes: 500000 becomes 07 A1 20.
std::string tempo(std::uint32_t delta, std::uint32_t us) {
  return ev(delta, {0xFF, 0x51, 0x03, int(us >> 16), int((us >> 8) & 0xFF), int(us & 0xFF)});
}

// A sequencer-specific meta event as the player expects it: a three-byte prefix, a two-byte code
// with its high byte first, then the data. Code 2 with the data byte 1 has the body 00 00 3F 00 02
// 01, of length 6. Tests pass another prefix to see the event refused.
std::string fm_event(std::uint32_t delta, int code, const std::string& data,
                     std::string prefix = bytes({0, 0, 0x3F})) {
  const std::string body = prefix + bytes({code >> 8, code & 0xFF}) + data;
  return vlq(delta) + bytes({0xFF, 0x7F}) + vlq(static_cast<std::uint32_t>(body.size())) + body;
}

// The length is taken from the events, so a chunk is well formed until a test overwrites the
// field.
std::string track_chunk(const std::string& events) {
  return "MTrk" + be32(static_cast<std::uint32_t>(events.size())) + events;
}

// Builds a format 1 file. Its header is 14 bytes long, with the track count at offset 10 and the
// division at 12, and the first track's length field is at offset 18. The tests of malformed files
// patch these offsets directly.
std::string song(std::uint16_t division, const std::vector<std::string>& tracks_events) {
  std::string s = "MThd" + be32(6) +
                  bytes({0, 1, int(tracks_events.size() >> 8), int(tracks_events.size() & 0xFF),
                         division >> 8, division & 0xFF});
  for (const auto& t : tracks_events) s += track_chunk(t);
  return s;
}

// Register pairs of a melodic note: A0 + voice, then B0 + voice.
Writes note_writes(int voice, int a0, int b0) {
  return {{0xA0 + voice, a0}, {0xB0 + voice, b0}};
}

// Plays songs with the card found and the timer service installed. Each play() notes the write
// count and the time just before the song starts, and the helpers below measure from there, so a
// second play() in one test drops the first song from their view.
class PlayerTest : public MidiTest {
 protected:
  void SetUp() override {
    // Read before init_midi, which puts the player's own handler on vector 8; the test of
    // close_midi compares against it.
    bios_vector = pc::getvect(8);
    init_midi();
    ASSERT_EQ(fm_ok, 1);
    ASSERT_EQ(clock_in, 1);
  }
  // Writes the file and plays it; the writes from then on are what the song caused.
  void play(const std::string& file_bytes) {
    write_file("song.mdi", file_bytes);
    // Marked before play_midi, because the silence and whatever is due at time 0 are written
    // inside that call.
    start = mark();
    start_time = now();
    ASSERT_EQ(play_midi("song.mdi"), 0);
  }
  Writes song_writes() const { return writes_since(start); }
  // The song's writes with the silencing of the voices at its start left out.
  Writes event_writes() const {
    Writes w = song_writes();
    // The minimum keeps the iterator inside the vector when a song wrote less than the silence, so
    // the result is then empty.
    return Writes(w.begin() + std::min<std::size_t>(w.size(), kSilence), w.end());
  }
  // Writes of one register after the start of the song, with their times in ticks of divisor.
  std::vector<std::pair<int, double>> writes_to(int reg, std::uint32_t divisor) const {
    // Times are PIT clocks since the start divided by the divisor, which gives song ticks as long
    // as the tempo stays the same. A divisor of 1 leaves them in clocks, for songs that change
    // tempo.
    std::vector<std::pair<int, double>> out;
    for (std::size_t i = start; i < fm_writes().size(); ++i)
      if (fm_writes()[i].reg == reg)
        out.emplace_back(fm_writes()[i].value,
                         double((fm_writes()[i].time - start_time).clocks) / divisor);
    return out;
  }
  std::size_t count_writes(int reg) const {
    std::size_t n = 0;
    for (const auto& w : song_writes()) n += w.first == reg;
    return n;
  }

  // Volume 0 (two level registers) and note off for voices 0 to 8 of the melodic mode.
  static constexpr std::size_t kSilence = 9 * 3;
  std::size_t start = 0;
  pc::MachineTime start_time;
  pc::InterruptHandler bios_vector = nullptr;
};

// Middle C held from tick 0 to 96, with the end at 192. At the default tempo and 96 ticks a
// quarter that is one second a pass, which is what the tests count on when they advance the clock.
const std::string kOneNote =
    song(96, {ev(0, {0x90, 60, 100}) + ev(96, {0x80, 60, 0}) + end_track(96)});

// ---- Timing --------------------------------------------------------------------------------

TEST_F(PlayerTest, WithoutATempoEventTheSongRunsAtHalfASecondPerQuarter) {
  // The divisors are 597000 / division, rounded down: 597000 / 96 = 6218 and 597000 / 480 = 1243.
  // At division 1 the quotient does not fit the 16-bit divisor, and 597000 - 9 * 65536 = 7176 is
  // left.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {96, 6218}, {120, 4975}, {480, 1243}, {1, 597000 & 0xFFFF}};  // low 16 bits
  for (const auto& [division, divisor] : cases) {
    play(song(division, {ev(0, {0x90, 60, 100}) + end_track(1000)}));
    EXPECT_EQ(pit0_divisors().back(), divisor) << "division " << division;
    advance_ms(10);
  }
}

TEST_F(PlayerTest, NotesPlayAtTheirTicksAndTheSongLoops) {
  play(kOneNote);
  // Nearly three passes of the song, so the first restart is well inside the time checked.
  advance_ms(3000);
  // Silence at the start: every melodic voice's levels to 63, then its key off.
  const Writes w = song_writes();
  ASSERT_GT(w.size(), kSilence);
  EXPECT_EQ(w[0], (std::pair<int, int>{0x40, 0x4F}));  // FM modulator keeps its level
  EXPECT_EQ(w[1], (std::pair<int, int>{0x43, 0x3F}));
  EXPECT_EQ(w[2].first, 0xB0);
  // Only the key bit is checked here, since the block and F-number bits depend on what the voice
  // played before.
  EXPECT_EQ(w[2].second & 0x20, 0);
  // (63 * 100 + 64) / 128 = 49, and the level register holds attenuation, so the carrier gets 63 -
  // 49 = 14.
  const Writes first(w.begin() + kSilence, w.begin() + kSilence + 4);
  // Velocity 100: the carrier's loudness 63 scaled to 49.
  EXPECT_EQ(first, (Writes{{0x40, 0x4F}, {0x43, 63 - 49}, {0xA0, 0xB2}, {0xB0, 0x2E}}));

  const auto b0 = writes_to(0xB0, 6218);
  // Start silence, note on at 0, note off at 96, the end at 192 and the restart a tick later:
  // silence, then the note again.
  ASSERT_GE(b0.size(), 5u);
  // Entry 0 is the key off from the silence at the start. The later 0x0E is 0x2E without the key
  // bit 0x20, so the pitch stays while the note is released.
  EXPECT_EQ(b0[1].first, 0x2E);
  EXPECT_NEAR(b0[1].second, 0, 0.5);
  EXPECT_EQ(b0[2].first, 0x0E);
  EXPECT_NEAR(b0[2].second, 96, 1.01);
  EXPECT_EQ(b0[3].first, 0x0E);  // the restart's silence
  EXPECT_NEAR(b0[3].second, 193, 1.01);
  EXPECT_EQ(b0[4].first, 0x2E);
  EXPECT_NEAR(b0[4].second, 193, 1.01);
  EXPECT_EQ(_playing_flag, 1);
}

TEST_F(PlayerTest, TempoEventsReprogramTheTimer) {
  play(song(
      96, {tempo(0, 500000) + ev(0, {0x90, 60, 100}) + tempo(96, 250000) + ev(96, {0x91, 60, 100}) +
           tempo(10, 1000000) + ev(10, {0x92, 60, 100}) + end_track(1000)}));
  advance_ms(2000);
  const auto d = pit0_divisors();
  ASSERT_GE(d.size(), 5u);
  // The first 6218 is the default rate at the start and the second is the tempo event at tick 0
  // asking for the same. Then 298500 / 96 = 3109 and 1194000 / 96 = 12437. Only the last four
  // count, because earlier entries come from the set-up.
  EXPECT_EQ(std::vector<std::uint32_t>(d.end() - 4, d.end()),
            (std::vector<std::uint32_t>{6218, 6218, 3109, 12437}));
  const auto b1 = writes_to(0xB1, 1);
  const auto b2 = writes_to(0xB2, 1);
  // Exactly two, because the end lies 1000 ticks of 12437 clocks away, over ten seconds, and the
  // song cannot restart within the two seconds played.
  ASSERT_EQ(b1.size(), 2u);  // silence, note
  ASSERT_EQ(b2.size(), 2u);
  // The note is 96 ticks at the first rate and 96 at the second from the start. The next one
  // follows 10 ticks at 3109 and 10 at 12437 later, so a tempo event must take effect at its own
  // tick and leave earlier waits alone.
  EXPECT_NEAR(b1[1].second, 96 * 6218 + 96 * 3109, 2 * 6218);
  EXPECT_NEAR(b2[1].second - b1[1].second, 10 * 3109 + 10 * 12437, 12437);
}

TEST_F(PlayerTest, WaitsAreSixteenBitsLong) {
  // A gap of 65536 + 10 ticks is waited as 10.
  play(song(96, {ev(0, {0x90, 60, 100}) + ev(65536 + 10, {0x80, 60, 0}) + end_track(1000)}));
  // About 38 ticks: enough for a wait of 10, far too few for one of 65546.
  advance_ms(200);
  const auto b0 = writes_to(0xB0, 6218);
  ASSERT_EQ(b0.size(), 3u);
  EXPECT_EQ(b0[2].first, 0x0E);
  EXPECT_NEAR(b0[2].second, 10, 1.01);
}

TEST_F(PlayerTest, TracksMeetInTimeOrderAndEqualTimesGoToTheLowerTrack) {
  // The channels run against the track order, so tracks 0 and 1, both due at tick 10, must give
  // voice 2 before voice 1. An order by channel would fail.
  play(song(96, {ev(10, {0x92, 60, 100}) + end_track(100), ev(10, {0x91, 60, 100}) + end_track(100),
                 ev(5, {0x93, 60, 100}) + end_track(100)}));
  EXPECT_TRUE(event_writes().empty());  // nothing is due at time 0, not even track 0's event
  advance_ms(200);
  std::vector<std::pair<int, long>> order;
  for (std::size_t i = start; i < fm_writes().size(); ++i) {
    const auto& w = fm_writes()[i];
    // The key bit leaves out the key-off writes of the silence, which go to the same registers.
    if (w.reg >= 0xB1 && w.reg <= 0xB3 && (w.value & 0x20))
      order.emplace_back(w.reg, std::lround(double((w.time - start_time).clocks) / 6218));
  }
  EXPECT_EQ(order, (std::vector<std::pair<int, long>>{{0xB3, 5}, {0xB2, 10}, {0xB1, 10}}));
}

// ---- Channel messages ----------------------------------------------------------------------

struct EventCase {
  const char* what;
  std::string events;
  Writes expected;  // after the start's silence
};

TEST_F(PlayerTest, ChannelMessagesAreReadAndStepped) {
  const Writes full_volume0 = {{0x40, 0x4F}, {0x43, 0x0E}};  // velocity 100
  const Writes volume127 = {{0x40, 0x4F}, {0x43, 0x00}};
  // F-number 690 is 0x2B2: its low byte goes to 0xA0, and 0xB0 gets key on 0x20, block 3 as 0x0C
  // and the top bits 2, together 0x2E.
  const Writes note60 = note_writes(0, 0xB2, 0x2E);
  auto cat = [](std::initializer_list<Writes> parts) {
    Writes w;
    for (const auto& p : parts) w.insert(w.end(), p.begin(), p.end());
    return w;
  };
  // Every delta is 0, so whole sequences play at the start. Where an event is to be skipped, a
  // plain note follows it: had the reader stepped over too few or too many bytes, that note would
  // come out wrong. The bend of 7F 7F is 0x3FFF, a full semitone up from 60, and with the range
  // set to 2 a bend of 0 takes note 62 down to 60.
  const EventCase cases[] = {
      {"running status: a data byte is another note on for voice 3",
       ev(0, {0x93, 60, 100}) + ev(0, {62, 100}),
       cat({{{0x48, 0x4F}, {0x4B, 0x0E}}, note_writes(3, 0xB2, 0x2E), note_writes(3, 0x06, 0x2F)})},
      {"channel 12 is stepped over", ev(0, {0x9C, 60, 100}) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60})},
      {"program change takes 1 byte, control change 2",
       ev(0, {0xC0, 5}) + ev(0, {0xB0, 7, 100}) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60})},
      {"the same velocity sends the volume once", ev(0, {0x90, 60, 100}) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60, note60})},
      {"velocity 0 silences and forgets the volume",
       ev(0, {0x90, 60, 100}) + ev(0, {0x90, 60, 0}) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60, {{0xB0, 0x0E}}, full_volume0, note60})},
      {"any note off silences the voice", ev(0, {0x90, 60, 100}) + ev(0, {0x80, 10, 10}),
       cat({full_volume0, note60, {{0xB0, 0x0E}}})},
      {"key pressure sets the volume", ev(0, {0xA0, 60, 0}) + ev(0, {0xA0, 1, 127}),
       cat({volume127})},
      {"channel pressure sets a changed volume", ev(0, {0xD0, 127}) + ev(0, {0xD0, 127}),
       cat({volume127})},
      {"pitch bend, low then high 7 bits", ev(0, {0x90, 60, 100}) + ev(0, {0xE0, 0x7F, 0x7F}),
       cat({full_volume0, note60, note_writes(0, 0xDB, 0x2E)})},
      {"system exclusive is skipped", ev(0, {0xF0, 3, 0x90, 60, 100}) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60})},
      {"an unknown meta event is skipped",
       ev(0, {0xFF, 0x01, 3, 0x90, 60, 100}) + ev(0, {0x90, 60, 100}), cat({full_volume0, note60})},
      {"a wrong prefix skips the whole event",
       fm_event(0, 2, bytes({1}), bytes({0, 0, 0x3E})) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60})},
      {"code 4 is skipped as a whole",
       fm_event(0, 4, bytes({0x90, 60, 100})) + ev(0, {0x90, 60, 100}),
       cat({full_volume0, note60})},
      {"code 3 sets the bend range",
       fm_event(0, 3, bytes({2})) + ev(0, {0x90, 62, 100}) + ev(0, {0xE0, 0, 0}),
       cat({full_volume0, note_writes(0, 0x06, 0x2F), note60})},
  };
  for (const auto& c : cases) {
    play(song(96, {c.events + end_track(1000)}));
    // Compared before the clock advances, since the events at time 0 are already written when
    // play() returns. The end at tick 1000 keeps a restart out of the comparison.
    EXPECT_EQ(event_writes(), c.expected) << c.what;
    // Bends and the range outlive a song in the driver.
    SetPitchRange(1);
    // 0x2000 is the centre of the 14-bit bend. Setting the array directly writes nothing to the
    // chip.
    for (auto& bend : vPitchBend) bend = 0x2000;
    advance_ms(5);
  }
}

TEST_F(PlayerTest, TimbreAndModeEventsReachTheDriver) {
  std::string timbre(1, '\0');  // voice 0
  // After the voice number come 13 parameters for the modulator, 13 for the carrier and the two
  // wave selects, one byte each. Voice 0 uses slots 0 and 3.
  for (int i = 0; i < 28; ++i) timbre.push_back(static_cast<char>(i < 26 ? 2 : 1));
  play(song(96, {fm_event(0, 1, timbre) + end_track(1000)}));
  for (int i = 0; i < 13; ++i) EXPECT_EQ(paramSlot[0][i], 2) << i;
  for (int i = 0; i < 13; ++i) EXPECT_EQ(paramSlot[3][i], 2) << i;
  EXPECT_EQ(paramSlot[0][13], 1);
  // A modulator takes 8 writes and a carrier 7, having no feedback register.
  EXPECT_EQ(event_writes().size(), 8u + 7u);

  // Voice 9 has no slots in the melodic mode; a short timbre changes nothing either.
  std::string voice9 = timbre;
  voice9[0] = 9;
  // Cut to 20 bytes, the timbre holds the voice and only 19 of its 28 values.
  play(song(96, {fm_event(0, 1, voice9) + fm_event(0, 1, timbre.substr(0, 20)) + end_track(1000)}));
  EXPECT_TRUE(event_writes().empty());

  play(song(96, {fm_event(0, 2, bytes({1})) + ev(0, {0x96, 60, 100}) + end_track(1000)}));
  EXPECT_EQ(percussion, 1);
  EXPECT_EQ(modeVoices, 11);
  const Writes w = event_writes();
  ASSERT_FALSE(w.empty());
  // 0x20 is the percussive mode and 0x10 the bass drum, which is voice 6.
  EXPECT_EQ(w.back(), (std::pair<int, int>{0xBD, 0x30}));  // the bass drum keyed
}

// ---- Loading and the life of a song --------------------------------------------------------

TEST_F(PlayerTest, PlayMidiResults) {
  EXPECT_EQ(play_midi("missing.mdi"), 2);
  // A file that cannot be opened also turns the music off, which is why the next call returns 0
  // without playing. A result of 0 therefore does not prove that a song started.
  EXPECT_EQ(fm_ok, 0);
  write_file("song.mdi", kOneNote);
  const auto before = mark();
  EXPECT_EQ(play_midi("song.mdi"), 0);  // music is off
  advance_ms(1000);
  EXPECT_EQ(mark(), before);

  // With the music off, the missing timer service is not reported: the off switch is looked at
  // first. The result 1 needs fm_ok set and the service removed, which the init_midi and
  // close_midi below bring about.
  close_midi();
  EXPECT_EQ(play_midi("song.mdi"), 0);  // still off
  init_midi();
  ASSERT_EQ(fm_ok, 1);
  close_midi();
  EXPECT_EQ(play_midi("song.mdi"), 1);  // no timer service

  init_midi();
  fail_next_alloc();
  EXPECT_EQ(play_midi("song.mdi"), 3);
  EXPECT_EQ(play_midi("song.mdi"), 0);
}

TEST_F(PlayerTest, CloseMidiSilencesAndGivesBackTheVectorAndTheRate) {
  play(kOneNote);
  advance_ms(100);
  const auto before = mark();
  close_midi();
  EXPECT_EQ(pc::getvect(8), bios_vector);
  // 65536 is the full count of the PIT, the BIOS rate of about 18.2 ticks a second.
  EXPECT_EQ(pit0_divisors().back(), 65536u);
  EXPECT_EQ(clock_in, 0);
  EXPECT_EQ(fm_ok, 1);
  EXPECT_EQ(mark() - before, kSilence);
  advance_ms(2000);
  // The count must not grow in two more seconds: the note off due at tick 96 and the restart would
  // both fall in that time.
  EXPECT_EQ(mark() - before, kSilence);
}

TEST_F(PlayerTest, AStoppedSongDoesNotRestart) {
  play(kOneNote);
  advance_ms(100);
  stop_melody();
  EXPECT_EQ(midi_data, nullptr);
  EXPECT_EQ(pit0_divisors().back(), 65536u);
  const auto before = mark();
  // Long enough for some twenty passes of the song, had it gone on.
  advance_ms(20000);
  EXPECT_EQ(mark(), before);
  EXPECT_EQ(pc::getvect(8), new_clock_int);  // the service stays installed
  // No init_midi is needed here, since stopping a song leaves the timer service and fm_ok as they
  // were.
  play(kOneNote);
  EXPECT_GT(mark(), before);
}

TEST_F(PlayerTest, NoCountdownOfAnEarlierSongFiresIntoTheNext) {
  play(kOneNote);
  advance_ms(100);
  close_midi();
  init_midi();
  // Marked after init_midi, so that writes made by the set-up do not count. The service is running
  // again here with no song, and a wait left over from the closed song would show up as writes.
  const auto before = mark();
  advance_ms(5000);
  EXPECT_EQ(mark(), before);
  play(song(96, {ev(0, {0x91, 60, 100}) + end_track(1000)}));
  const Writes w = event_writes();
  EXPECT_EQ(w, (Writes{{0x41, 0x4F}, {0x44, 0x0E}, {0xA1, 0xB2}, {0xB1, 0x2E}}));
}

TEST_F(PlayerTest, ASongThatLastsNoTimeStopsInsteadOfRestartingEveryTick) {
  play(song(480, {ev(0, {0x90, 60, 100}) + end_track(0), end_track(0)}));
  advance_ms(2000);
  // The silence, two level writes and the two pitch writes of one note: a single pass.
  EXPECT_EQ(song_writes().size(), kSilence + 4);
  EXPECT_EQ(pit0_divisors().back(), 65536u);
}

TEST_F(PlayerTest, AFileIsCutToItsFirst64000Bytes) {
  // A note before the cut plays; one after it, and the whole second track, do not.
  const std::string filler = ev(0, {0xF0, 0x81, 0xFA, 0x00}) + std::string(32000, '\0');
  const std::string file =
      song(96, {ev(0, {0x90, 60, 100}) + filler + filler + ev(0, {0x91, 60, 100}) + end_track(10),
                ev(0, {0x92, 60, 100}) + end_track(10)});
  ASSERT_GT(file.size(), 64000u);
  play(file);
  advance_ms(500);
  EXPECT_GE(machine().heap_used(), 64000u);
  EXPECT_EQ(midi_length, 64000u);
  std::vector<int> keyed;
  for (const auto& [reg, value] : song_writes())
    if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) keyed.push_back(reg);
  ASSERT_FALSE(keyed.empty());
  // Compared with as many 0xB0 as were found, because the number of passes does not matter, only
  // that no other voice is keyed.
  EXPECT_EQ(keyed, std::vector<int>(keyed.size(), 0xB0));
}

TEST_F(PlayerTest, ALaterSongReplacesTheBufferOfTheEarlierOne) {
  play(kOneNote);
  const auto used = machine().heap_used();
  EXPECT_GE(used, kOneNote.size());
  play(kOneNote);
  // Equal use shows that the first buffer was given back; otherwise it would have grown by another
  // file.
  EXPECT_EQ(machine().heap_used(), used);
}

class PlayerWithoutFmTest : public MidiWithoutFmTest {};

TEST_F(PlayerWithoutFmTest, WithoutACardNothingIsInstalledOrPlayed) {
  const auto vector = pc::getvect(8);
  init_midi();
  EXPECT_EQ(fm_ok, 0);
  EXPECT_EQ(clock_in, 0);
  EXPECT_EQ(pc::getvect(8), vector);
  write_file("song.mdi", kOneNote);
  const auto before = mark();
  EXPECT_EQ(play_midi("song.mdi"), 0);
  close_midi();
  advance_ms(500);
  EXPECT_EQ(mark(), before);
}

// ---- Malformed files -----------------------------------------------------------------------

std::string rich_song() {
  std::string timbre(1, '\x01');
  for (int i = 0; i < 28; ++i) timbre.push_back(static_cast<char>(i % 5));
  return song(96, {tempo(0, 400000) + fm_event(0, 1, timbre) + fm_event(0, 3, bytes({2})) +
                       ev(0, {0xF0, 2, 1, 2}) + ev(0, {0x90, 60, 90}) + ev(3, {62, 80}) +
                       ev(0x4000, {0xE0, 1, 0x50}) + ev(1, {0xB0, 7, 1}) +
                       ev(1, {0xFF, 0x03, 2, 'h', 'i'}) + ev(2, {0x80, 60, 0}) + end_track(4),
                   ev(1, {0x95, 40, 30}) + ev(2, {0xD5, 10}) + ev(3, {0xA5, 1, 2}) +
                       ev(4, {0xC5, 1}) + end_track(5)});
}

// Plays the buffer as the time-out routine would, n times; a buffer of exactly the file's size
// lets the address checker see any read past it.
void run_in_place(const std::string& file, int calls) {
  std::vector<std::uint8_t> buffer(file.begin(), file.end());
  std::uint8_t* data = buffer.empty() ? nullptr : buffer.data();
  pc::disable();  // no tick plays this buffer behind the loop's back
  setup_data(data, static_cast<std::uint32_t>(buffer.size()));
  start_melody();
  for (int i = 0; i < calls; ++i) {
    // A song that has stopped is set up again, so the remaining calls keep exercising the reader
    // and the start as well.
    if (!_playing_flag) {
      setup_data(data, static_cast<std::uint32_t>(buffer.size()));
      start_melody();
    } else {
      ASSERT_GE(process_event(), 1);
    }
  }
  // The buffer dies with this function, so the player must let go of it before interrupts are
  // enabled and a tick can run.
  midi_data = nullptr;
  pc::enable();
}

TEST_F(PlayerTest, TruncatedAnywhereTheSongStaysInsideItsData) {
  const std::string full = rich_song();
  // Runs from no bytes at all to the whole file. Each length is read in place first, then loaded
  // and played through the timer, and even an empty file must load with result 0.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    run_in_place(full.substr(0, n), 50);
    write_file("cut.mdi", full.substr(0, n));
    ASSERT_EQ(play_midi("cut.mdi"), 0);
    advance_ms(30);
  }
}

TEST_F(PlayerTest, MalformedFilesNeitherReadOutsideNorHang) {
  const std::string note = ev(0, {0x90, 60, 100}) + ev(10, {0x80, 60, 0});
  std::vector<std::string> seventeen;
  for (int i = 0; i < 17; ++i)
    seventeen.push_back(ev(i, {0x90 | (i % 9), 60, 100}) + end_track(20));
  std::string huge_header = song(96, {note + end_track()});
  // Offset 4 is the header's own length field. A value this close to 2^32 would wrap a 32-bit
  // offset if it were added without a check.
  huge_header.replace(4, 4, be32(0xFFFFFFF0));
  std::string huge_track = song(96, {note + end_track(), note + end_track()});
  // Offset 18 is the length of the first track, after the 14-byte header and its MTrk.
  huge_track.replace(18, 4, be32(0xFFFFFFFF));
  std::string many_tracks = song(96, {note + end_track()});
  // Bytes 10 and 11 are the track count, now 65535.
  many_tracks[10] = char(0xFF);
  many_tracks[11] = char(0xFF);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"header only", song(96, {}).substr(0, 10)},
      {"no tracks", song(96, {})},
      {"header length past the end", huge_header},
      {"track length past the end", huge_track},
      {"65535 tracks declared, one there", many_tracks},
      {"17 tracks", song(96, seventeen)},
      {"no end of track", song(96, {note})},
      {"no end of track, and a second track", song(96, {note, note + end_track(5)})},
      {"delta of 5 bytes",
       song(96, {bytes({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}) + note + end_track()})},
      {"delta that never ends", song(96, {note + bytes({0x81, 0x80, 0x80, 0x80, 0x80, 0x80})})},
      {"running status at the start", song(96, {ev(0, {60, 100}) + note + end_track()})},
      {"running status 0x2F at the start", song(96, {ev(0, {0x2F, 100}) + end_track()})},
      {"system common and real-time bytes",
       song(96, {ev(0, {0xF1, 1}) + ev(0, {0xF2, 1, 2}) + ev(0, {0xF3, 1}) + ev(0, {0xF6}) +
                 ev(0, {0xF8}) + ev(0, {0xFE}) + note + end_track()})},
      {"sysex length past the end", song(96, {note + ev(0, {0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F})})},
      {"meta length past the end",
       song(96, {note + ev(0, {0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 1})})},
      {"sequencer event length past the end", song(96, {note + ev(0, {0xFF, 0x7F, 0x40, 0, 0})})},
      {"sequencer event shorter than its code",
       song(96, {ev(0, {0xFF, 0x7F, 4, 0, 0, 0x3F, 0}) + note + end_track()})},
      {"tempo cut off", song(96, {note + ev(0, {0xFF, 0x51, 0x03, 0x07})})},
      {"note cut off", song(96, {ev(0, {0x90, 60})})},
      {"huge delta times",
       song(96, {ev(0x0FFFFFFF, {0x90, 60, 1}) + ev(0x0FFFFFFF, {0x80, 60, 1}) + end_track(),
                 note + end_track(0x0FFFFFFF)})},
      {"time-code division", song(0xE728, {note + end_track(100)})},
      {"division 0", song(0, {note + end_track(100)})},
  };
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    run_in_place(file, 500);
    write_file("bad.mdi", file);
    ASSERT_EQ(play_midi("bad.mdi"), 0);
    advance_ms(500);
    // The count kept by the player has to stay within its table whatever the header declares.
    EXPECT_LE(tracks, kMaxTracks);
  }
}

TEST_F(PlayerTest, TimeCodeDivisionsTickAtFramesTimesTicks) {
  // The high byte 0xE7 is -25 as a signed byte, and 0x28 is 40. The tempo event is there to be
  // ignored: the PIT clock of about 1193182 Hz over 1000 gives 1193.
  play(song(0xE728, {tempo(0, 250000) + ev(0, {0x90, 60, 100}) + end_track(100)}));
  // 25 frames of 40 ticks: 1000 ticks a second whatever the tempo.
  EXPECT_EQ(pit0_divisors().back(), 1193u);
}

}  // namespace
