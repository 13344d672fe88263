#include "lib/midi.h"

namespace tessera {

std::uint16_t gen_addr = 0x388;
std::uint8_t paramSlot[kFmSlots][kSlotParams] = {};
const std::uint8_t slot_offset[kFmSlots] = {};
const std::uint8_t carrierSlot[kFmSlots] = {};
const std::uint8_t voiceMSlot[kFmSlots] = {};
const std::uint8_t voicePSlot[kFmSlots] = {};
const std::uint8_t slot_melody_mode[9][2] = {};
const std::uint8_t slot_percussive_mode[11][2] = {};
const std::uint8_t percMasks[5] = {};
const std::uint8_t pianoParamsOp0[kSlotParams] = {};
const std::uint8_t pianoParamsOp1[kSlotParams] = {};
const std::uint8_t bdOpr0[kSlotParams] = {};
const std::uint8_t bdOpr1[kSlotParams] = {};
const std::uint8_t sdOpr[kSlotParams] = {};
const std::uint8_t tomOpr[kSlotParams] = {};
const std::uint8_t cymbOpr[kSlotParams] = {};
const std::uint8_t hhOpr[kSlotParams] = {};
const std::uint8_t note_div_12[96] = {};
const std::uint8_t note_mod_12[96] = {};
const std::int16_t func_number_table[12][16] = {};
std::int8_t voiceNote[9] = {};
std::uint8_t voiceKeyOn[9] = {};
std::uint16_t vPitchBend[9] = {};
std::uint8_t bxRegister[9] = {};
std::uint8_t lVoiceVolume[11] = {};
std::uint8_t percussion = 0;
std::uint16_t modeVoices = 9;
std::uint8_t percBits = 0;
std::uint8_t amDepth = 0;
std::uint8_t vibDepth = 0;
std::uint8_t noteSel = 0;
std::uint16_t modeWaveSel = 0;
std::uint16_t pitchRange = 1;

std::uint8_t sound_cold_init(std::uint16_t) {
  return 0;
}
std::uint8_t BoardInstalled() {
  return 0;
}
void sound_warm_init() {}
void set_music_mode(std::uint16_t) {}
void SetWaveSel(std::uint16_t) {}
void SetPitchRange(std::uint16_t) {}
void SetGParam(std::uint16_t, std::uint16_t, std::uint16_t) {}
void set_voice_timbre(std::uint16_t, const std::uint16_t*) {}
void set_voice_volume(std::uint16_t, std::uint16_t) {}
void SetVoicePitch(std::uint16_t, std::uint16_t) {}
void note_on(std::uint16_t, std::int16_t) {}
void note_off(std::uint16_t) {}
void SetASlotParam(std::uint16_t, std::uint16_t, std::uint16_t) {}
void SetSlotParam(std::uint16_t, const std::uint16_t*, std::uint16_t) {}
void SetCharSlotParam(std::uint16_t, const std::uint8_t*, std::uint16_t) {}
void InitSlotParams() {}
void SndSetPrm(std::uint16_t, std::uint16_t) {}
void SndSetAllPrm(std::uint16_t) {}
void SndSAVEK(std::uint16_t) {}
void SndSKslLevel(std::uint16_t) {}
void SndSAttDecay(std::uint16_t) {}
void SndSSusRelease(std::uint16_t) {}
void SndSFeedFm(std::uint16_t) {}
void SndWaveSelect(std::uint16_t) {}
void SndSAmVibRhythm() {}
void SndSNoteSel() {}
void UpdateFNums(std::uint16_t) {}
std::uint8_t set_freq(std::uint16_t, std::int16_t, std::uint16_t, std::uint8_t) {
  return 0;
}
void send_output(std::uint8_t, std::uint8_t) {}

std::uint16_t clock_div_low = 0;
std::uint16_t clock_div_high = 1;
std::uint16_t clock_mod = 0;
pc::InterruptHandler old_int_08 = nullptr;
std::uint16_t sound_delay = 0;
std::uint8_t user_routine_on = 0;
TimeOutRoutine time_out_routine = case_time_out;

void clock_rate(std::uint16_t) {}
void set_clock_rate(std::uint16_t) {}
void clock_install() {}
void clock_uninstall() {}
void start_time_out(std::uint16_t ticks) {
  sound_delay = ticks;
}
void new_clock_int() {}

std::uint8_t* midi_data = nullptr;
std::uint32_t midi_length = 0;
std::uint16_t tracks = 0;
std::uint16_t tick_quarter_note = 0;
std::uint8_t* track_ptr[kMaxTracks] = {};
std::uint8_t track_stat[kMaxTracks] = {};
std::uint32_t abs_time[kMaxTracks] = {};
std::uint16_t ctrk = 0;
std::uint8_t** music_ptr_ptr = nullptr;
std::uint8_t* status = nullptr;
std::uint32_t tick_count = 0;
std::uint8_t end_of_data = 0;
std::uint8_t _playing_flag = 0;
std::uint16_t current_vol[11] = {};
std::uint8_t volume_flag = 1;
std::uint8_t fm_ok = 0;
std::uint8_t clock_in = 0;

void init_midi() {}
std::uint8_t play_midi(const char*) {
  return 0;
}
void stop_melody() {}
void close_midi() {}
std::uint16_t case_time_out() {
  return 1;
}
void start_melody() {}
std::uint16_t process_event() {
  return 1;
}
std::uint16_t get_next_delay() {
  return 0;
}
void setup_data(std::uint8_t*, std::uint32_t) {}
void setup_tracks() {}
std::uint32_t get_length() {
  return 0;
}
void set_tempo(std::uint16_t, std::uint32_t) {}
void midi_event(std::uint8_t) {}
void meta_event() {}
void my_note_on(std::uint16_t, std::uint8_t, std::uint8_t) {}
void fm_specific(std::uint16_t, const std::uint8_t*, std::uint32_t) {}

}  // namespace tessera
