// The OPL2 driver: a software copy of every slot's parameters, from which each register value
// is computed, and table-driven frequencies.
#include "lib/midi.h"
#include "platform/fm.h"
#include "platform/ports.h"

namespace tessera {

// Calls on voices and slots end as register writes through send_output. Timbre and volume calls
// look up a voice's slots, change the stored rows or volumes and let the SndS functions rebuild
// whole registers, since a register can pack several parameters and cannot be read back. Pitch
// calls store note, bend and key state per voice, which UpdateFNums turns into frequency and
// octave. The percussion flag decides which slots a voice owns and whether it starts from its
// channel or from a bit in register 0xBD. sound_warm_init, or sound_cold_init with a port, must
// run first to bring chip and stored state into step.
std::uint16_t gen_addr = pc::kFmAddressPort;
// Columns as the register builders read them: 0 key scaling of the level, 1 frequency multiple, 2
// feedback, 3 attack, 4 sustain level, 5 sustained envelope, 6 decay, 7 release, 8 attenuation, 9
// tremolo, 10 vibrato, 11 envelope scaling, 12 connection, 13 waveform.
std::uint8_t paramSlot[kFmSlots][kSlotParams] = {};

// The register offsets have gaps after every six slots: slot 6 sits at 0x08, so its level register
// is 0x40 + 0x08 = 0x48.
const std::uint8_t slot_offset[kFmSlots] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                            0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
const std::uint8_t carrierSlot[kFmSlots] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
const std::uint8_t voiceMSlot[kFmSlots] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};
// Must stay the inverse of slot_percussive_mode (slot 13 is voice 10, slot 17 voice 9), or a drum
// would be scaled with another drum's volume.
const std::uint8_t voicePSlot[kFmSlots] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 10, 8, 6, 7, 9};
const std::uint8_t slot_melody_mode[9][2] = {{0, 3},  {1, 4},   {2, 5},   {6, 9},  {7, 10},
                                             {8, 11}, {12, 15}, {13, 16}, {14, 17}};
const std::uint8_t slot_percussive_mode[11][2] = {{0, 3},    {1, 4},    {2, 5},   {6, 9},
                                                  {7, 10},   {8, 11},   {12, 15}, {16, 255},
                                                  {14, 255}, {17, 255}, {13, 255}};
const std::uint8_t percMasks[5] = {0x10, 0x08, 0x04, 0x02, 0x01};

const std::uint8_t pianoParamsOp0[kSlotParams] = {1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1, 0};
const std::uint8_t pianoParamsOp1[kSlotParams] = {0, 1, 1, 15, 7, 0, 2, 4, 0, 0, 0, 1, 0, 0};
const std::uint8_t bdOpr0[kSlotParams] = {0, 0, 0, 10, 4, 0, 8, 12, 11, 0, 0, 0, 1, 0};
const std::uint8_t bdOpr1[kSlotParams] = {0, 0, 0, 13, 4, 0, 6, 15, 0, 0, 0, 0, 1, 0};
const std::uint8_t sdOpr[kSlotParams] = {0, 12, 0, 15, 11, 0, 8, 5, 0, 0, 0, 0, 0, 0};
const std::uint8_t tomOpr[kSlotParams] = {0, 4, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0, 0};
const std::uint8_t cymbOpr[kSlotParams] = {0, 1, 0, 15, 11, 0, 5, 5, 0, 0, 0, 0, 0, 0};
const std::uint8_t hhOpr[kSlotParams] = {0, 1, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0, 0};

const std::uint8_t note_div_12[96] = {
#define N12(o) o, o, o, o, o, o, o, o, o, o, o, o
    N12(0), N12(1), N12(2), N12(3), N12(4),
    N12(5), N12(6), N12(7)
#undef N12
};
const std::uint8_t note_mod_12[96] = {
#define M12 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
    M12, M12, M12, M12, M12,
    M12, M12, M12
#undef M12
};

// One row per semitone, in sixteen steps. A negative entry keeps the frequency number in its low
// ten bits and tells set_freq to go one octave up: -511 is 0xFE01, which holds 513, half of the
// 1026 that would no longer fit in ten bits.
const std::int16_t func_number_table[12][16] = {
    {690, 692, 695, 697, 700, 702, 705, 707, 710, 713, 715, 718, 720, 723, 726, 728},
    {731, 733, 736, 739, 741, 744, 747, 749, 752, 755, 758, 760, 763, 766, 769, 771},
    {774, 777, 780, 783, 785, 788, 791, 794, 797, 800, 803, 806, 809, 811, 814, 817},
    {820, 823, 826, 829, 832, 835, 838, 841, 844, 847, 850, 854, 857, 860, 863, 866},
    {869, 872, 875, 879, 882, 885, 888, 891, 895, 898, 901, 904, 908, 911, 914, 917},
    {921, 924, 927, 931, 934, 937, 941, 944, 948, 951, 955, 958, 961, 965, 968, 972},
    {975, 979, 983, 986, 990, 993, 997, 1000, 1004, 1008, 1011, 1015, 1019, 1022, -511, -509},
    {-507, -505, -504, -502, -500, -498, -496, -494, -492, -490, -488, -486, -484, -482, -480,
     -479},
    {-477, -475, -473, -471, -469, -467, -465, -463, -460, -458, -456, -454, -452, -450, -448,
     -446},
    {-444, -442, -440, -438, -436, -433, -431, -429, -427, -425, -423, -420, -418, -416, -414,
     -412},
    {-409, -407, -405, -403, -401, -398, -396, -394, -391, -389, -387, -385, -382, -380, -378,
     -375},
    {-373, -371, -368, -366, -363, -361, -359, -356, -354, -351, -349, -347, -344, -342, -339,
     -337},
};

std::int8_t voiceNote[9] = {};
std::uint8_t voiceKeyOn[9] = {};
std::uint16_t vPitchBend[9] = {};
// Last value sent to 0xB0 plus the channel; note_off needs it to drop the key bit without losing
// octave and frequency.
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

namespace {

constexpr std::uint16_t kNoBend = 0x2000;
constexpr std::uint16_t kMaxBend = 0x3FFF;
constexpr std::uint8_t kKeyOn = 0x20;
constexpr unsigned kTimerWait = 200;
constexpr unsigned kParamCount = 13;

bool melodic_voice(std::uint16_t voice) {
  return voice < 6 || (voice < 9 && !percussion);
}

bool percussion_voice(std::uint16_t voice) {
  return percussion && voice >= 6 && voice <= 10;
}

// The caller checks voice against modeVoices first: the melodic table has 9 rows, the percussive
// one 11.
const std::uint8_t* voice_slots(std::uint16_t voice) {
  return percussion ? slot_percussive_mode[voice] : slot_melody_mode[voice];
}

std::uint8_t read_status() {
  return pc::inportb(gen_addr);
}

void pause_reads(unsigned count) {
  pc::inportb_repeat(gen_addr, count);
}

}  // namespace

// The first port selects a register and the next one takes its value. The chip needs time after
// each write, which the dummy reads provide.
void send_output(std::uint8_t reg, std::uint8_t value) {
  pc::outportb(gen_addr, reg);
  pause_reads(pc::kFmReadsAfterAddress);
  pc::outportb(static_cast<std::uint16_t>(gen_addr + 1), value);
  pause_reads(pc::kFmReadsAfterData);
}

// Finds the chip by its timers. 0x60 and 0x80 stop them and clear their flags, then timer 1 starts
// at 0xFF, one step from overflow, and the wait has to outlast that step of about 80 microseconds.
// The last two writes stop the timers again.
std::uint8_t BoardInstalled() {
  send_output(4, 0x60);
  send_output(4, 0x80);
  const std::uint8_t s1 = read_status();
  send_output(2, 0xFF);
  send_output(4, 0x21);
  pause_reads(kTimerWait);
  const std::uint8_t s2 = read_status();
  send_output(4, 0x60);
  send_output(4, 0x80);
  // Nothing expired at first; after the wait timer 1 has, with the interrupt request.
  constexpr std::uint8_t kExpired = pc::kFmStatusIrq | pc::kFmStatusTimer1 | pc::kFmStatusTimer2;
  return (s1 & kExpired) == 0 && (s2 & kExpired) == (pc::kFmStatusIrq | pc::kFmStatusTimer1) ? 1
                                                                                             : 0;
}

// The port is set first because the probe and the reset both write through it. The reset runs even
// when no chip answers.
std::uint8_t sound_cold_init(std::uint16_t port) {
  gen_addr = port;
  const std::uint8_t found = BoardInstalled();
  sound_warm_init();
  return found;
}

// The order counts: volumes are set before set_music_mode, which computes level registers from
// them, and SetWaveSel follows the clearing loop, which has switched waveform selection off in
// register 1.
void sound_warm_init() {
  for (unsigned reg = 1; reg <= 0xF5; ++reg) send_output(static_cast<std::uint8_t>(reg), 0);
  send_output(4, 6);
  for (unsigned v = 0; v < 9; ++v) {
    vPitchBend[v] = kNoBend;
    voiceKeyOn[v] = 0;
    voiceNote[v] = 0;
  }
  for (auto& volume : lVoiceVolume) volume = 127;
  set_music_mode(0);
  SetGParam(0, 0, 0);
  SetPitchRange(1);
  SetWaveSel(1);
}

// Only the low byte of mode counts. percussion must change before InitSlotParams, which reads it
// to choose drum rows and volume map. Every slot's timbre is replaced, so callers have to load
// theirs again afterwards.
void set_music_mode(std::uint16_t mode) {
  const auto low = static_cast<std::uint8_t>(mode);
  if (low) {
    voiceNote[8] = 24;
    vPitchBend[8] = kNoBend;
    UpdateFNums(8);
    voiceNote[7] = 24 + 7;
    vPitchBend[7] = kNoBend;
    UpdateFNums(7);
  }
  percussion = low;
  modeVoices = low ? 11 : 9;
  percBits = 0;
  InitSlotParams();
  SndSAmVibRhythm();
}

void SetWaveSel(std::uint16_t state) {
  modeWaveSel = state ? 0x20 : 0;
  for (unsigned s = 0; s < kFmSlots; ++s)
    send_output(static_cast<std::uint8_t>(0xE0 + slot_offset[s]), 0);
  send_output(1, static_cast<std::uint8_t>(modeWaveSel));
}

void SetPitchRange(std::uint16_t semitones) {
  if (semitones < 1) semitones = 1;
  if (semitones > 12) semitones = 12;
  pitchRange = semitones;
}

void SetGParam(std::uint16_t am, std::uint16_t vib, std::uint16_t noteSelect) {
  amDepth = static_cast<std::uint8_t>(am);
  vibDepth = static_cast<std::uint8_t>(vib);
  noteSel = static_cast<std::uint8_t>(noteSelect);
  SndSAmVibRhythm();
  SndSNoteSel();
}

// timbre holds 28 words: 0 to 12 for the first slot, 13 to 25 for the second, then their waveforms
// at 26 and 27. A one-slot drum takes words 0 to 12 and 26.
void set_voice_timbre(std::uint16_t voice, const std::uint16_t* timbre) {
  if (voice >= modeVoices) return;
  const std::uint8_t* slots = voice_slots(voice);
  SetSlotParam(slots[0], timbre, timbre[26]);
  if (slots[1] != kNoSlot) SetSlotParam(slots[1], timbre + kParamCount, timbre[27]);
}

void set_voice_volume(std::uint16_t voice, std::uint16_t volume) {
  if (voice >= modeVoices) return;
  if (volume > 127) volume = 127;
  lVoiceVolume[voice] = static_cast<std::uint8_t>(volume);
  const std::uint8_t* slots = voice_slots(voice);
  SndSKslLevel(slots[0]);
  if (slots[1] != kNoSlot) SndSKslLevel(slots[1]);
}

void SetVoicePitch(std::uint16_t voice, std::uint16_t bend) {
  if (!melodic_voice(voice)) return;
  if (bend > kMaxBend) bend = kMaxBend;
  vPitchBend[voice] = bend;
  UpdateFNums(voice);
}

void note_on(std::uint16_t voice, std::int16_t midiNote) {
  // Stored notes lie an octave below MIDI numbers: 60 becomes 48, and anything under 12 becomes 0.
  int n = midiNote - 12;
  if (n < 0) n = 0;
  const auto note = static_cast<std::int8_t>(n);
  if (melodic_voice(voice)) {
    voiceNote[voice] = note;
    voiceKeyOn[voice] = kKeyOn;
    UpdateFNums(voice);
    return;
  }
  if (!percussion_voice(voice)) return;
  if (voice == 6) {
    voiceNote[6] = note;
    UpdateFNums(6);
  } else if (voice == 8 && note != voiceNote[8]) {
    // The tom-tom's channel tunes the snare and hi-hat channel a fifth higher.
    voiceNote[8] = note;
    voiceNote[7] = static_cast<std::int8_t>(note + 7);
    UpdateFNums(8);
    UpdateFNums(7);
  }
  // A drum starts when its bit goes from 0 to 1, so a second note_on without a note_off between
  // does not strike it again.
  percBits = static_cast<std::uint8_t>(percBits | percMasks[voice - 6]);
  SndSAmVibRhythm();
}

void note_off(std::uint16_t voice) {
  if (melodic_voice(voice)) {
    voiceKeyOn[voice] = 0;
    // Clearing just the key bit lets the release phase sound at the same pitch: 0x2E becomes 0x0E.
    bxRegister[voice] = static_cast<std::uint8_t>(bxRegister[voice] & ~kKeyOn);
    send_output(static_cast<std::uint8_t>(0xB0 + voice), bxRegister[voice]);
  } else if (percussion_voice(voice)) {
    percBits = static_cast<std::uint8_t>(percBits & ~percMasks[voice - 6]);
    SndSAmVibRhythm();
  }
}

void SetASlotParam(std::uint16_t slot, std::uint16_t param, std::uint16_t value) {
  if (slot >= kFmSlots) return;
  // 14 to 17 only rewrite the global registers: they have no place in the slot's row.
  if (param < kSlotParams) paramSlot[slot][param] = static_cast<std::uint8_t>(value);
  SndSetPrm(slot, param);
}

// params supplies columns 0 to 12 and waveSel column 13. The row must be complete before
// SndSetAllPrm computes registers from it.
void SetSlotParam(std::uint16_t slot, const std::uint16_t* params, std::uint16_t waveSel) {
  if (slot >= kFmSlots) return;
  for (unsigned i = 0; i < kParamCount; ++i)
    paramSlot[slot][i] = static_cast<std::uint8_t>(params[i]);
  paramSlot[slot][13] = static_cast<std::uint8_t>(waveSel & 3);
  SndSetAllPrm(slot);
}

void SetCharSlotParam(std::uint16_t slot, const std::uint8_t* params, std::uint16_t waveSel) {
  if (slot >= kFmSlots) return;
  for (unsigned i = 0; i < kParamCount; ++i) paramSlot[slot][i] = params[i];
  paramSlot[slot][13] = static_cast<std::uint8_t>(waveSel & 3);
  SndSetAllPrm(slot);
}

// The drum rows go in after the loop, since it fills slots 12 to 17 with piano rows as well.
void InitSlotParams() {
  for (unsigned s = 0; s < kFmSlots; ++s)
    SetCharSlotParam(static_cast<std::uint16_t>(s),
                     carrierSlot[s] ? pianoParamsOp1 : pianoParamsOp0, 0);
  if (percussion) {
    SetCharSlotParam(12, bdOpr0, 0);
    SetCharSlotParam(15, bdOpr1, 0);
    SetCharSlotParam(16, sdOpr, 0);
    SetCharSlotParam(14, tomOpr, 0);
    SetCharSlotParam(17, cymbOpr, 0);
    SetCharSlotParam(13, hhOpr, 0);
  }
}

void SndSetPrm(std::uint16_t slot, std::uint16_t param) {
  if (slot >= kFmSlots) return;
  switch (param) {
    case 0:
    case 8:
      SndSKslLevel(slot);
      break;
    case 1:
    case 5:
    case 9:
    case 10:
    case 11:
      SndSAVEK(slot);
      break;
    case 2:
    case 12:
      SndSFeedFm(slot);
      break;
    case 3:
    case 6:
      SndSAttDecay(slot);
      break;
    case 4:
    case 7:
      SndSSusRelease(slot);
      break;
    case 13:
      SndWaveSelect(slot);
      break;
    case 14:
    case 15:
    case 17:
      SndSAmVibRhythm();
      break;
    case 16:
      SndSNoteSel();
      break;
    default:
      break;
  }
}

void SndSetAllPrm(std::uint16_t slot) {
  if (slot >= kFmSlots) return;
  SndSAmVibRhythm();
  SndSNoteSel();
  SndSKslLevel(slot);
  SndSFeedFm(slot);
  SndSAttDecay(slot);
  SndSSusRelease(slot);
  SndSAVEK(slot);
  SndWaveSelect(slot);
}

void SndSAVEK(std::uint16_t slot) {
  if (slot >= kFmSlots) return;
  const std::uint8_t* p = paramSlot[slot];
  const int value = (p[9] ? 0x80 : 0) | (p[10] ? 0x40 : 0) | (p[5] ? 0x20 : 0) |
                    (p[11] ? 0x10 : 0) | (p[1] & 0x0F);
  send_output(static_cast<std::uint8_t>(0x20 + slot_offset[slot]),
              static_cast<std::uint8_t>(value));
}

// Column 8 is attenuation, so it is turned into loudness for scaling and back afterwards. With
// column 0 = 1, column 8 = 15 and volume 64, t = 48 becomes (48 x 64 + 64) / 128 = 24, and the
// register gets 39 + 64 = 103. Volume 127 leaves t unchanged.
void SndSKslLevel(std::uint16_t slot) {
  if (slot >= kFmSlots) return;
  const std::uint8_t* p = paramSlot[slot];
  const unsigned voice = percussion ? voicePSlot[slot] : voiceMSlot[slot];
  unsigned t = 63 - (p[8] & 63u);
  // The volume applies to slots that are heard directly: carriers, both slots of an additive
  // voice, and single-slot drums. Scaling an FM modulator would change the tone instead.
  if (carrierSlot[slot] || p[12] == 0 || (percussion && voice > 6))
    t = (t * lVoiceVolume[voice] + 64) / 128;
  const unsigned value = (63 - t) + static_cast<std::uint8_t>(p[0] << 6);
  send_output(static_cast<std::uint8_t>(0x40 + slot_offset[slot]),
              static_cast<std::uint8_t>(value));
}

void SndSAttDecay(std::uint16_t slot) {
  if (slot >= kFmSlots) return;
  const std::uint8_t* p = paramSlot[slot];
  send_output(static_cast<std::uint8_t>(0x60 + slot_offset[slot]),
              static_cast<std::uint8_t>((p[3] << 4) | (p[6] & 0x0F)));
}

void SndSSusRelease(std::uint16_t slot) {
  if (slot >= kFmSlots) return;
  const std::uint8_t* p = paramSlot[slot];
  send_output(static_cast<std::uint8_t>(0x80 + slot_offset[slot]),
              static_cast<std::uint8_t>((p[4] << 4) | (p[7] & 0x0F)));
}

// This register belongs to the channel, so the modulator's row alone decides it. The connection
// bit is the reverse of column 12: nonzero means FM and leaves bit 0 clear, so feedback 3 with FM
// gives 6.
void SndSFeedFm(std::uint16_t slot) {
  if (slot >= kFmSlots || carrierSlot[slot]) return;
  const std::uint8_t* p = paramSlot[slot];
  send_output(static_cast<std::uint8_t>(0xC0 + voiceMSlot[slot]),
              static_cast<std::uint8_t>((p[2] << 1) | (p[12] ? 0 : 1)));
}

void SndWaveSelect(std::uint16_t slot) {
  if (slot >= kFmSlots) return;
  const std::uint8_t value = modeWaveSel ? (paramSlot[slot][13] & 3) : 0;
  send_output(static_cast<std::uint8_t>(0xE0 + slot_offset[slot]), value);
}

// Depths, rhythm mode and drum keys share one register, so a change to one rewrites them all.
// Rhythm mode with the snare on gives 0x20 | 0x08 = 0x28.
void SndSAmVibRhythm() {
  const int value =
      (amDepth ? 0x80 : 0) | (vibDepth ? 0x40 : 0) | (percussion ? 0x20 : 0) | percBits;
  send_output(0xBD, static_cast<std::uint8_t>(value));
}

void SndSNoteSel() {
  send_output(0x08, noteSel ? 0x40 : 0);
}

void UpdateFNums(std::uint16_t voice) {
  if (voice >= 9) return;
  bxRegister[voice] = set_freq(voice, voiceNote[voice], vPitchBend[voice], voiceKeyOn[voice]);
}

// Note 48 without bend gives x = 12288, then 768 after rounding and shifting, so n = 48 and f = 0.
// The table holds 690 and the block is 4 - 1 = 3: register 0xA0 gets 0xB2 and, with the key on,
// 0xB0 gets 2 + 12 + 32 = 0x2E.
std::uint8_t set_freq(std::uint16_t channel, std::int16_t note, std::uint16_t bend,
                      std::uint8_t keyOn) {
  // 16-bit arithmetic throughout, as the chip's tables were laid out for.
  auto d = static_cast<std::int16_t>(bend - kNoBend);
  // d counts 1/256 semitones. At range 1, full bend down is -8192 >> 5 = -256, one semitone; full
  // bend up is 255, which the rounding below carries to a whole one.
  if (d != 0) d = static_cast<std::int16_t>((d >> 5) * static_cast<std::int16_t>(pitchRange));
  auto x = static_cast<std::int16_t>(note * 256 + d);
  x = static_cast<std::int16_t>(static_cast<std::int16_t>(x + 8) >> 4);
  if (x < 0) x = 0;
  if (x >= 0x5FF) x = 0x5FF;
  const int n = x >> 4;
  const int f = x & 15;
  std::int16_t fnum = func_number_table[note_mod_12[n]][f];
  int block = note_div_12[n] - 1;
  if (fnum < 0) ++block;
  // In the lowest octave the block would be -1; half the number in block 0 gives the same pitch,
  // 690 becoming 345. Negative entries have already been raised to block 0, so only positive ones
  // are halved.
  if (block < 0) {
    block = 0;
    fnum = static_cast<std::int16_t>(fnum >> 1);
  }
  const auto low = static_cast<std::uint8_t>(fnum & 0xFF);
  const auto high = static_cast<std::uint8_t>(((fnum >> 8) & 3) + block * 4 + keyOn);
  send_output(static_cast<std::uint8_t>(0xA0 + channel), low);
  send_output(static_cast<std::uint8_t>(0xB0 + channel), high);
  return high;
}

}  // namespace tessera
