#pragma once
// Standard MIDI Files from any sequencer or notation program made into music files that the
// library's player plays (one track, the FM settings at time 0):
// - program changes choose the timbres of our General MIDI bank (gm_bank.h) or of the maker's
//   timbre sheet (score.h), loaded into a voice when a note of that program comes to it;
// - the notes of all 16 channels share the driver's voices (9, or 6 beside the drums): a note
//   takes a free voice, the one that already holds its timbre first; with none free the note
//   that has sounded longest gives way (one held by the pedal before one held by a key, the
//   highest and the lowest last);
// - the percussion channel (MIDI channel 10) plays the five drums of the percussive mode,
//   chosen when it has notes;
// - velocity, channel volume (7) and expression (11) make the voice's volume, the sustain pedal
//   (64) holds notes, pitch bends follow each channel's bend range (RPN 0), and reset all
//   controllers, all notes off and all sound off act; other controllers, aftertouch and
//   system-exclusive messages are dropped and counted;
// - times keep the file's ticks where the player can wait them, tempo changes included; a time
//   code file plays at its frames' rate, and one whose tempos lie too far apart for one division
//   is timed in milliseconds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/music/score.h"

namespace tools {

struct MidiOptions {
  enum class Mode { automatic, melodic, percussive };
  Mode mode = Mode::automatic;           // automatic: percussive when channel 10 has notes
  const TimbreSheet* timbres = nullptr;  // the maker's; what it leaves out plays the bank
};

// A moment of the song, for the report.
struct SongMoment {
  std::uint32_t tick = 0;  // in the file's ticks
  double seconds = 0;
  int bar = 0;  // from 1; 0 for a time code file, which has no bars
  int beat = 0;
};

// What the compiler played, dropped and changed.
struct MidiReport {
  int tracks = 0;
  double seconds = 0;  // one pass of the song
  bool percussive = false;
  int melodic_voices = 0;
  int notes = 0;          // melodic notes played
  int drum_hits = 0;      // drum notes played
  std::size_t bytes = 0;  // of the music file

  // Programs heard, by channel (0 to 15) and program change byte, with the timbre and whether
  // it came from the maker's sheet.
  struct ProgramUse {
    int channel, program;
    std::string timbre;
    bool own;
  };
  std::vector<ProgramUse> programs;

  // More notes at once than voices: the notes cut short to free one.
  int notes_cut = 0;
  int most_at_once = 0;
  SongMoment first_cut;
  std::map<int, int> unmapped_drum_keys;   // key: hits
  int drum_hits_merged = 0;                // a second hit of a drum at the same tick
  int drum_notes_dropped = 0;              // channel 10 in the melodic mode
  std::map<int, int> ignored_controllers;  // controller number: messages
  int ignored_parameter_data = 0;  // data entry for registered parameters other than the bend
                                   // range, and for non-registered ones
  int key_pressure = 0;
  int channel_pressure = 0;
  int drum_bends = 0;
  int drum_programs = 0;  // program changes of channel 10 (one kit)
  int sysex = 0;
  int time_code_tempos = 0;   // tempo events of a time code file, which counts in frames
  int bend_range_wanted = 0;  // semitones asked beyond the driver's 12, 0 when none
  int notes_moved = 0;        // outside the chip's C0 to B7, moved by octaves into it
  int unended_notes = 0;      // still down at the end

  // For stderr: one line of what was played, then one a kind of what was dropped or changed.
  std::string summary(const std::string& name) const;
};

// The music file of a Standard MIDI File; on bad input false with what is wrong in error
// ("NAME: ..."), and report says what was made of the rest.
bool compile_midi(const std::string& smf, const std::string& name, const MidiOptions& options,
                  std::string& mdi, MidiReport& report, std::string& error);

// The General MIDI name of a controller number, or "" when it has none.
const char* controller_name(int number);

}  // namespace tools
