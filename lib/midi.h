#pragma once
#include "platform/requires_cxx20.h"
// Music: the FM driver for the OPL2 chip at port 0x388, the timer service on vector 8 that gives
// the player a tick per MIDI tick while the BIOS clock keeps its 18.2 Hz, and the player of
// music files (.mdi) that runs from that tick.
//
// A music file is a Standard MIDI File, every number big-endian:
//   "MThd", header length L (4 bytes), format (2), tracks (2, at most 16 are played),
//   division (2, ticks per quarter note; with bit 15 set, SMPTE: high byte -frames per second,
//   low byte ticks per frame, and tempo events are then ignored).
//   From offset 8 + L the track chunks: "MTrk", length N (4), N bytes of events.
// Events: delta time (variable length), then a status byte or, for running status, data.
//   0x8n note off (2 data bytes), 0x9n note on (key, velocity; velocity 0 is a note off and
//   any other velocity is the voice volume 0 to 127), 0xAn key pressure (key, volume),
//   0xBn control (2, ignored), 0xCn program (1, ignored), 0xDn channel pressure (volume),
//   0xEn pitch bend (low 7 bits, high 7 bits). Channel n plays FM voice n; 11 to 15 are silent.
//   0xF0 / 0xF7 len data: skipped. 0xFF 0x2F 0x00: end of track.
//   0xFF 0x51 0x03 t t t: microseconds per quarter note (500000 when the song sets none).
//   0xFF 0x7F len data: sequencer-specific. The FM settings are those whose data begins
//   0x00 0x00 0x3F, then a 16-bit code:
//     00 00 3F 00 01 voice b0 .. b27  timbre of a voice (len 34): b0..b12 the modulator's
//         parameters 0 to 12, b13..b25 the carrier's, b26 and b27 their wave selects; parameter
//         order: key scale level 0-3, multiplier 0-15, feedback 0-7, attack 0-15, sustain
//         level 0-15, sustaining envelope 0/1, decay 0-15, release 0-15, attenuation 0-63
//         (0 loudest), AM 0/1, vibrato 0/1, key scale rate 0/1, connection (0 additive, 1 FM).
//         The one-slot drums 7 to 10 use b0..b12 and b26.
//     00 00 3F 00 02 mode              0 nine melodic voices, 1 six melodic voices plus bass
//         drum 6, snare 7, tom-tom 8 (its note tunes 8 and 9, and 7 and 10 a fifth higher), cymbal
//         9, hi-hat 10 (len 6). Reloads the default timbres: send timbres after the mode.
//     00 00 3F 00 03 semitones         pitch-bend range, 1 to 12 (len 6).
//   Any other meta event: type, len, data: skipped.
// Mode, timbres, bends and bend range carry over from the song before: set them at time 0.
// After the last end-of-track the song starts again from the beginning, voices silenced; on
// those loops the wait between time 0 and the next event time is not kept.
// Reads never leave the loaded file: a track that runs out of data ends there.
#include <cstdint>

#include "platform/interrupts.h"

namespace tessera {

// ---- FM driver ---------------------------------------------------------------------------
// Voices 0 to 8 in the melodic mode; in the percussive mode voices 0 to 5 melodic and 6 to 10
// the bass drum, snare, tom-tom, cymbal and hi-hat. The driver keeps a copy of every slot's
// parameters and computes each register from it; a register write goes out as the chip needs it
// (the address, 6 status reads, the value, 35 status reads). Voices, slots and parameters out of
// range change nothing; values are cut to their fields.

// 18 slots (operators) of 14 parameters; a timbre is 28 values (see the file format above).
inline constexpr unsigned kFmSlots = 18;
inline constexpr unsigned kSlotParams = 14;
inline constexpr unsigned kTimbreValues = 28;
inline constexpr std::uint8_t kNoSlot = 255;

// The chip's address and status port, set by sound_cold_init; its data port is gen_addr + 1.
extern std::uint16_t gen_addr;

// The parameters of every slot, in the order of the timbre's 13 values, then the wave select.
extern std::uint8_t paramSlot[kFmSlots][kSlotParams];

// The driver's tables: register offsets of the slots, which slots are carriers, the voice of
// each slot, the slots of each voice in either mode (kNoSlot for a voice of one slot), the
// rhythm bits of the five drums, the default timbres (piano, the drums), the notes' octave and
// semitone, and the F-numbers by semitone and sixteenth (a negative v: F-number v + 1024 one
// block higher).
extern const std::uint8_t slot_offset[kFmSlots];
extern const std::uint8_t carrierSlot[kFmSlots];
extern const std::uint8_t voiceMSlot[kFmSlots];
extern const std::uint8_t voicePSlot[kFmSlots];
extern const std::uint8_t slot_melody_mode[9][2];
extern const std::uint8_t slot_percussive_mode[11][2];
extern const std::uint8_t percMasks[5];
extern const std::uint8_t pianoParamsOp0[kSlotParams];
extern const std::uint8_t pianoParamsOp1[kSlotParams];
extern const std::uint8_t bdOpr0[kSlotParams];
extern const std::uint8_t bdOpr1[kSlotParams];
extern const std::uint8_t sdOpr[kSlotParams];
extern const std::uint8_t tomOpr[kSlotParams];
extern const std::uint8_t cymbOpr[kSlotParams];
extern const std::uint8_t hhOpr[kSlotParams];
extern const std::uint8_t note_div_12[96];
extern const std::uint8_t note_mod_12[96];
extern const std::int16_t func_number_table[12][16];

// Per voice: the note (MIDI note - 12), key on (0x20) or off, the pitch bend (0 to 0x3FFF,
// 0x2000 none), the last value of its 0xB0 register, and the volume (0 to 127) of all 11.
extern std::int8_t voiceNote[9];
extern std::uint8_t voiceKeyOn[9];
extern std::uint16_t vPitchBend[9];
extern std::uint8_t bxRegister[9];
extern std::uint8_t lVoiceVolume[11];

// The chip's global state: percussive mode (1) or not, its voice count (9 or 11), the drums
// sounding, AM and vibrato depth and note select (0 or 1 each), the wave-select enable (0x20 or
// 0) and the pitch-bend range in semitones.
extern std::uint8_t percussion;
extern std::uint16_t modeVoices;
extern std::uint8_t percBits;
extern std::uint8_t amDepth;
extern std::uint8_t vibDepth;
extern std::uint8_t noteSel;
extern std::uint16_t modeWaveSel;
extern std::uint16_t pitchRange;

// Sets gen_addr = port, tests for a chip (BoardInstalled: its timer 1 must run out) and
// initialises it whatever the test said (sound_warm_init: every register 1 to 0xF5 cleared, the
// melodic mode with piano timbres, volume 127, no bend, bend range 1, wave select on). 1 when a
// chip answered, else 0.
std::uint8_t sound_cold_init(std::uint16_t port);
std::uint8_t BoardInstalled();
void sound_warm_init();
// Mode 0 (its low byte) melodic, any other percussive; the default timbres are loaded again.
void set_music_mode(std::uint16_t mode);
// Wave select on (any state but 0) or off; every slot's wave goes back to sine.
void SetWaveSel(std::uint16_t state);
// The pitch-bend range, held to 1 to 12 semitones.
void SetPitchRange(std::uint16_t semitones);
void SetGParam(std::uint16_t am, std::uint16_t vib, std::uint16_t noteSelect);
// The 28 values of a timbre for the voice's one or two slots; voices at or above the mode's
// count change nothing.
void set_voice_timbre(std::uint16_t voice, const std::uint16_t* timbre);
// Volume 0 to 127 (more is 127), scaling the voice's attenuation.
void set_voice_volume(std::uint16_t voice, std::uint16_t volume);
// Bend 0 to 0x3FFF (more is 0x3FFF), 0x2000 in the middle, over the pitch-bend range; melodic
// voices only.
void SetVoicePitch(std::uint16_t voice, std::uint16_t bend);
// A MIDI note (below 12 sounds as 12). Drums: the bass drum takes its pitch from the note; the
// tom-tom's note tunes the tom-tom and cymbal, and the snare and hi-hat a fifth higher; the
// other drums' notes change nothing.
void note_on(std::uint16_t voice, std::int16_t midiNote);
void note_off(std::uint16_t voice);
// One parameter of a slot (0 to 13; 14 to 17 rewrite the global registers only); slots of 18 and
// above and parameter indexes above 17 change nothing.
void SetASlotParam(std::uint16_t slot, std::uint16_t param, std::uint16_t value);
// The 13 parameters of a slot and its wave select (0 to 3), from 16-bit or from byte values.
void SetSlotParam(std::uint16_t slot, const std::uint16_t* params, std::uint16_t waveSel);
void SetCharSlotParam(std::uint16_t slot, const std::uint8_t* params, std::uint16_t waveSel);
// Every slot to the default timbres of the current mode.
void InitSlotParams();
// Register writers: one parameter, or all, of a slot from paramSlot; the registers of AM,
// vibrato, sustain, key scale rate and multiplier (SAVEK), level, attack and decay, sustain and
// release, feedback and connection, wave select; the global rhythm and note-select registers;
// a voice's frequency from its note and bend (set_freq returns the 0xB0 value it wrote). Only
// send_output touches the chip.
void SndSetPrm(std::uint16_t slot, std::uint16_t param);
void SndSetAllPrm(std::uint16_t slot);
void SndSAVEK(std::uint16_t slot);
void SndSKslLevel(std::uint16_t slot);
void SndSAttDecay(std::uint16_t slot);
void SndSSusRelease(std::uint16_t slot);
void SndSFeedFm(std::uint16_t slot);
void SndWaveSelect(std::uint16_t slot);
void SndSAmVibRhythm();
void SndSNoteSel();
void UpdateFNums(std::uint16_t voice);
std::uint8_t set_freq(std::uint16_t channel, std::int16_t note, std::uint16_t bend,
                      std::uint8_t keyOn);
void send_output(std::uint8_t reg, std::uint8_t value);

// ---- Timer service -----------------------------------------------------------------------
// PIT channel 0 at the song's tick rate (1193182 / divisor ticks a second) while the previous
// handler of vector 8, the BIOS clock and with it the user tick, keeps running at 18.2 Hz on
// average: new_clock_int adds the divisor to clock_mod and calls it at each carry out of 16 bits.

// The divisor (clock_div_high 1 when it is 65536, then clock_div_low 0), the accumulator, the
// handler replaced, the ticks left until the time-out routine is due, and whether it runs.
extern std::uint16_t clock_div_low;
extern std::uint16_t clock_div_high;
extern std::uint16_t clock_mod;
extern pc::InterruptHandler old_int_08;
extern std::uint16_t sound_delay;
extern std::uint8_t user_routine_on;

// What new_clock_int calls when the countdown runs out; case_time_out unless replaced.
// It returns the ticks until its next call, at least 1.
using TimeOutRoutine = std::uint16_t (*)();
extern TimeOutRoutine time_out_routine;

// Programs the PIT's channel 0 (mode 3) with divisor as given; 0 stands for 65536.
void clock_rate(std::uint16_t divisor);
// The tick rate: divisor 0 is 65536, the standard 18.2 Hz; 1 to 118 are taken as 119 (about
// 10 kHz, as fast as the handler and a song's events can keep up with: a faster tick would
// leave the program no time at all). Interrupts are held off while it changes.
void set_clock_rate(std::uint16_t divisor);
// Installs new_clock_int on vector 8 at the standard rate (the countdown is not reset: arm it
// with start_time_out); clock_uninstall puts the old handler back at the standard rate. Neither
// guards against being called twice.
void clock_install();
void clock_uninstall();
// The routine is due after that many ticks.
void start_time_out(std::uint16_t ticks);
// The timer handler. Ticks that arrive while the routine runs count down without calling it
// again; a routine that overran its wait runs again at once, up to 16 times in one interrupt,
// after which its backlog is dropped and it waits its own ticks, so that a song faster than the
// chip can be written still leaves the program time to run.
void new_clock_int();

// ---- Player ------------------------------------------------------------------------------

// At most 16 tracks are played and 64000 bytes of a file loaded; 0x2F marks an ended track.
inline constexpr unsigned kMaxTracks = 16;
inline constexpr std::uint32_t kMaxSongBytes = 64000;
inline constexpr std::uint8_t kTrackEnded = 0x2F;

// Song state, written by play_midi and then only by the time-out routine: the loaded file and
// the bytes of it read, the header's track count and division, each track's position, running
// status and time of its next event, the current track (ctrk, with pointers to its entries),
// the time played, whether every track ended, whether a song plays, the last volume of each
// voice (sent again only when it changes; volume_flag 0 ignores pressure events), whether a card
// was found and whether the timer service is installed.
extern std::uint8_t* midi_data;
extern std::uint32_t midi_length;
extern std::uint16_t tracks;
extern std::uint16_t tick_quarter_note;
extern std::uint8_t* track_ptr[kMaxTracks];
extern std::uint8_t track_stat[kMaxTracks];
extern std::uint32_t abs_time[kMaxTracks];
extern std::uint16_t ctrk;
extern std::uint8_t** music_ptr_ptr;
extern std::uint8_t* status;
extern std::uint32_t tick_count;
extern std::uint8_t end_of_data;
extern std::uint8_t _playing_flag;
extern std::uint16_t current_vol[11];
extern std::uint8_t volume_flag;
extern std::uint8_t fm_ok;
extern std::uint8_t clock_in;

// Finds the card (port 0x388) and installs the timer service, once until close_midi; without a
// card installs nothing and the player stays silent.
void init_midi();
// Loads the music file (its first 64000 bytes) and plays it in the background, looping, until
// stop_melody or close_midi. A song already loaded is replaced, its buffer freed. Returns 0
// started (also without a card: nothing happens), 1 timer service not installed, 2 the file
// cannot be opened (fm_ok is cleared: every further call returns 0 until close_midi and
// init_midi), 3 no memory for the song (the one loaded plays on).
std::uint8_t play_midi(const char* name);
// Stops the song and frees its buffer; voices are not silenced, the timer service stays
// installed at the standard rate. Does nothing without a card or service.
void stop_melody();
// Silences every voice and removes the timer service; the song is not freed (play_midi frees it
// when the next song comes) and no countdown left over plays it again.
void close_midi();
// The time-out routine: plays every event due and returns the ticks until the next (at least
// 1); restarts the song, voices silenced, after its last track ended. A song that lasts no time
// at all stops instead of restarting on every tick.
std::uint16_t case_time_out();

// Steps of the player, over the loaded data; the current track is ctrk.
// start_melody: the tempo to 500000 us a quarter note and the first countdown armed.
// process_event: events of the current track until one lies in the future; its ticks.
// get_next_delay: the next event time of the current track, then the track due first.
// setup_tracks: the track chunks found from the header; missing or cut-off chunks are tracks
// that have ended. get_length: a variable-length number of the current track.
// set_tempo: the timer divisor from the division and the microseconds a quarter note.
// midi_event, meta_event: one event of the current track; my_note_on a note on (velocity 0 is a
// note off).
void start_melody();
std::uint16_t process_event();
std::uint16_t get_next_delay();
// Prepares the song in buffer, which holds length bytes of the file (the song is read only from
// them: a track that runs past them ends there), voices silenced: a length the system's own
// description leaves out, so that no read leaves the loaded data.
void setup_data(std::uint8_t* buffer, std::uint32_t length);
void setup_tracks();
std::uint32_t get_length();
void set_tempo(std::uint16_t division, std::uint32_t tempo);
void midi_event(std::uint8_t stat);
void meta_event();
void my_note_on(std::uint16_t voice, std::uint8_t note, std::uint8_t velocity);
// An FM setting of a sequencer-specific event (code 1 timbre, 2 mode, 3 bend range; others
// nothing). data: the bytes after the code, length of them (the event's own length less the 5
// bytes of prefix and code): a setting whose values are not all there changes nothing.
void fm_specific(std::uint16_t code, const std::uint8_t* data, std::uint32_t length);

}  // namespace tessera
