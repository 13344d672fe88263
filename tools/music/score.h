#pragma once
// Text scores turned into the game's music files: a Standard MIDI File whose first track sets
// the tempo, the FM mode, the bend range and the timbres of our own bank, with one track a voice.
//
// A score, one statement a line; a word that begins with `#` starts a comment:
//   division 96            ticks per quarter note (before the first part; default 96)
//   tempo 66               quarter notes per minute at the start (default 120)
//   meter 3/4              the bar that `|` checks (default 4/4)
//   mode percussive        six melodic voices 0-5 and the drums 6 bass, 7 snare, 8 tom-tom,
//                          9 cymbal, 10 hi-hat (default `melodic`: voices 0-8)
//   bend-range 2           pitch-bend range in semitones, 1 to 12 (default 2)
//   timbre NAME            then its operators, each `NAME VALUE` pairs, unnamed ones 0:
//     modulator ksl 0 mult 1 feedback 3 attack 12 sustain 2 hold 1 decay 4 release 6
//               level 20 am 0 vibrato 1 ksr 0 fm 1 wave 0
//     carrier   ...        (no feedback or fm: they belong to the channel); the one-operator
//                          drums 7 to 10 play the modulator line only
//   part VOICE TIMBRE      then the voice's music until the next statement:
//     d4:4 f#3:8. bb2:2    a note (C4 = MIDI 60), `:` and a length 1 2 4 8 16 32 or 64 with
//                          dots or `t` (triplet); without a length the last one again
//     r:2  x:8             a rest; a hit of the unpitched drums 7, 9 and 10
//     d4:2~ d4:8           `~` ties into the same note, or slurs into another without a new
//                          attack
//     v=100 gate=90 t=72   velocity (1-127), the share of each length that sounds (1-100 %),
//                          a tempo change at this point of the song
//     [ ... ]3             the bracketed music three times
//     |                    a bar line: the part must stand at a bar's start here
// Every part lasts the same: one pass of the song, which the player then starts again.
//
// A timbre sheet holds timbres for Standard MIDI Files (see midi_import.h): `timbre` definitions
// as above, and which programs and drums play them:
//   program 1 piano        General MIDI program 1 to 128 (its program change byte 0 to 127)
//   program 25-32 guitar   a range of programs
//   drum snare NAME        bass, snare, tom, cymbal or hihat; only bass plays a carrier
// docs/score-format.md describes scores, sheets and the bank in full.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace tools {

// The driver's 28 timbre values: the modulator's 13 parameters, the carrier's, the two waves.
inline constexpr std::size_t kTimbreBytes = 28;
using TimbreRecord = std::array<std::uint8_t, kTimbreBytes>;

inline constexpr int kPrograms = 128;
// The drums of the percussive mode, in the order of their voices 6 to 10.
inline constexpr int kDrums = 5;
inline constexpr const char* kDrumNames[kDrums] = {"bass", "snare", "tom", "cymbal", "hihat"};

struct TimbreSheet {
  std::map<std::string, TimbreRecord> timbres;  // every timbre the sheet names or defines
  std::array<std::string, kPrograms> programs;  // by program change byte; "" when not given
  std::array<std::string, kDrums> drums;        // "" when not given
};

// The music file of a score; on bad input false with "NAME:LINE: what is wrong" in error.
bool compile_score(const std::string& source, const std::string& name, std::string& mdi,
                   std::string& error);

// A timbre sheet. Its program and drum statements name timbres defined above them in the sheet
// or, failing that, in base (when not null). On bad input false with "NAME:LINE: ..." in error.
bool read_timbre_sheet(const std::string& source, const std::string& name, const TimbreSheet* base,
                       TimbreSheet& sheet, std::string& error);

}  // namespace tools
