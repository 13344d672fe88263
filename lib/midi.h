#pragma once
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

inline constexpr unsigned kFmSlots = 18;
inline constexpr unsigned kSlotParams = 14;
inline constexpr unsigned kTimbreValues = 28;
inline constexpr std::uint8_t kNoSlot = 255;

extern std::uint16_t gen_addr;  // address/status port; data port gen_addr + 1

extern std::uint8_t paramSlot[kFmSlots][kSlotParams];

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
// F-numbers by semitone and sixteenth; negative v: F-number v + 1024 one block higher.
extern const std::int16_t func_number_table[12][16];

extern std::int8_t voiceNote[9];  // MIDI note - 12
extern std::uint8_t voiceKeyOn[9];
extern std::uint16_t vPitchBend[9];
extern std::uint8_t bxRegister[9];
extern std::uint8_t lVoiceVolume[11];

extern std::uint8_t percussion;
extern std::uint16_t modeVoices;
extern std::uint8_t percBits;
extern std::uint8_t amDepth;
extern std::uint8_t vibDepth;
extern std::uint8_t noteSel;
extern std::uint16_t modeWaveSel;
extern std::uint16_t pitchRange;

std::uint8_t sound_cold_init(std::uint16_t port);  // 1 when a card answered
std::uint8_t BoardInstalled();
void sound_warm_init();
void set_music_mode(std::uint16_t mode);
void SetWaveSel(std::uint16_t state);
void SetPitchRange(std::uint16_t semitones);
void SetGParam(std::uint16_t am, std::uint16_t vib, std::uint16_t noteSelect);
void set_voice_timbre(std::uint16_t voice, const std::uint16_t* timbre);  // kTimbreValues
void set_voice_volume(std::uint16_t voice, std::uint16_t volume);
void SetVoicePitch(std::uint16_t voice, std::uint16_t bend);
void note_on(std::uint16_t voice, std::int16_t midiNote);
void note_off(std::uint16_t voice);
// Slots of 18 and above and parameter indexes above 17 change nothing.
void SetASlotParam(std::uint16_t slot, std::uint16_t param, std::uint16_t value);
void SetSlotParam(std::uint16_t slot, const std::uint16_t* params, std::uint16_t waveSel);  // 13
void SetCharSlotParam(std::uint16_t slot, const std::uint8_t* params, std::uint16_t waveSel);
void InitSlotParams();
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

extern std::uint16_t clock_div_low;
extern std::uint16_t clock_div_high;  // 1 when the divisor is 65536
extern std::uint16_t clock_mod;
extern pc::InterruptHandler old_int_08;
extern std::uint16_t sound_delay;
extern std::uint8_t user_routine_on;

// What new_clock_int calls when the countdown runs out; case_time_out unless replaced.
// It returns the ticks until its next call, at least 1.
using TimeOutRoutine = std::uint16_t (*)();
extern TimeOutRoutine time_out_routine;

void clock_rate(std::uint16_t divisor);  // 0 stands for 65536
void set_clock_rate(std::uint16_t divisor);
void clock_install();
void clock_uninstall();
void start_time_out(std::uint16_t ticks);
void new_clock_int();

// ---- Player ------------------------------------------------------------------------------

inline constexpr unsigned kMaxTracks = 16;
inline constexpr std::uint32_t kMaxSongBytes = 64000;
inline constexpr std::uint8_t kTrackEnded = 0x2F;

extern std::uint8_t* midi_data;
extern std::uint32_t midi_length;  // bytes of midi_data read from the file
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

void init_midi();
// 0 started (or no card), 1 timer service not installed, 2 cannot open, 3 no memory.
std::uint8_t play_midi(const char* name);
void stop_melody();
void close_midi();
std::uint16_t case_time_out();

void start_melody();
std::uint16_t process_event();
std::uint16_t get_next_delay();
// buffer holds length bytes of the file; the song is read only from them.
void setup_data(std::uint8_t* buffer, std::uint32_t length);
void setup_tracks();
std::uint32_t get_length();
void set_tempo(std::uint16_t division, std::uint32_t tempo);
void midi_event(std::uint8_t stat);
void meta_event();
void my_note_on(std::uint16_t voice, std::uint8_t note, std::uint8_t velocity);
// data: the bytes after the code, length of them.
void fm_specific(std::uint16_t code, const std::uint8_t* data, std::uint32_t length);

}  // namespace tessera
