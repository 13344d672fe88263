// The FM driver, checked on the register writes that reach the chip.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "lib/midi.h"
#include "tests/support/midi_fixture.h"

using namespace tessera;
using Writes = std::vector<std::pair<int, int>>;

namespace {

// The piano at full volume in each of the 18 slots, as a slot's load writes it after 0xBD and
// 0x08: the level, the feedback and connection (modulators only), attack and decay, sustain
// and release, flags and multiplier, the wave.
const std::vector<Writes> kPianoSlots = {
    // slots 0 to 2: the modulators of channels 0 to 2
    {{0x40, 0x4F}, {0xC0, 0x06}, {0x60, 0xF1}, {0x80, 0x53}, {0x20, 0x01}, {0xE0, 0}},
    {{0x41, 0x4F}, {0xC1, 0x06}, {0x61, 0xF1}, {0x81, 0x53}, {0x21, 0x01}, {0xE1, 0}},
    {{0x42, 0x4F}, {0xC2, 0x06}, {0x62, 0xF1}, {0x82, 0x53}, {0x22, 0x01}, {0xE2, 0}},
    // slots 3 to 5: the carriers of channels 0 to 2
    {{0x43, 0}, {0x63, 0xF2}, {0x83, 0x74}, {0x23, 0x11}, {0xE3, 0}},
    {{0x44, 0}, {0x64, 0xF2}, {0x84, 0x74}, {0x24, 0x11}, {0xE4, 0}},
    {{0x45, 0}, {0x65, 0xF2}, {0x85, 0x74}, {0x25, 0x11}, {0xE5, 0}},
    // slots 6 to 8: the modulators of channels 3 to 5
    {{0x48, 0x4F}, {0xC3, 0x06}, {0x68, 0xF1}, {0x88, 0x53}, {0x28, 0x01}, {0xE8, 0}},
    {{0x49, 0x4F}, {0xC4, 0x06}, {0x69, 0xF1}, {0x89, 0x53}, {0x29, 0x01}, {0xE9, 0}},
    {{0x4A, 0x4F}, {0xC5, 0x06}, {0x6A, 0xF1}, {0x8A, 0x53}, {0x2A, 0x01}, {0xEA, 0}},
    // slots 9 to 11: the carriers of channels 3 to 5
    {{0x4B, 0}, {0x6B, 0xF2}, {0x8B, 0x74}, {0x2B, 0x11}, {0xEB, 0}},
    {{0x4C, 0}, {0x6C, 0xF2}, {0x8C, 0x74}, {0x2C, 0x11}, {0xEC, 0}},
    {{0x4D, 0}, {0x6D, 0xF2}, {0x8D, 0x74}, {0x2D, 0x11}, {0xED, 0}},
    // slots 12 to 14: the modulators of channels 6 to 8
    {{0x50, 0x4F}, {0xC6, 0x06}, {0x70, 0xF1}, {0x90, 0x53}, {0x30, 0x01}, {0xF0, 0}},
    {{0x51, 0x4F}, {0xC7, 0x06}, {0x71, 0xF1}, {0x91, 0x53}, {0x31, 0x01}, {0xF1, 0}},
    {{0x52, 0x4F}, {0xC8, 0x06}, {0x72, 0xF1}, {0x92, 0x53}, {0x32, 0x01}, {0xF2, 0}},
    // slots 15 to 17: the carriers of channels 6 to 8
    {{0x53, 0}, {0x73, 0xF2}, {0x93, 0x74}, {0x33, 0x11}, {0xF3, 0}},
    {{0x54, 0}, {0x74, 0xF2}, {0x94, 0x74}, {0x34, 0x11}, {0xF4, 0}},
    {{0x55, 0}, {0x75, 0xF2}, {0x95, 0x74}, {0x35, 0x11}, {0xF5, 0}},
};
// Every slot's wave select, in the slots' order.
const Writes kWaveSelects = {{0xE0, 0}, {0xE1, 0}, {0xE2, 0}, {0xE3, 0}, {0xE4, 0}, {0xE5, 0},
                             {0xE8, 0}, {0xE9, 0}, {0xEA, 0}, {0xEB, 0}, {0xEC, 0}, {0xED, 0},
                             {0xF0, 0}, {0xF1, 0}, {0xF2, 0}, {0xF3, 0}, {0xF4, 0}, {0xF5, 0}};

class FmDriverTest : public MidiTest {
 protected:
  void SetUp() override { ASSERT_EQ(sound_cold_init(0x388), 1); }
};

TEST_F(MidiTest, DetectionWithACardAndItsWrites) {
  EXPECT_EQ(BoardInstalled(), 1);
  const Writes expected = {{4, 0x60}, {4, 0x80}, {2, 0xFF}, {4, 0x21}, {4, 0x60}, {4, 0x80}};
  EXPECT_EQ(writes_since(0), expected);
}

TEST_F(MidiWithoutFmTest, NoCardIsReportedAfterTheInitialWrites) {
  EXPECT_EQ(sound_cold_init(0x388), 0);
  EXPECT_EQ(gen_addr, 0x388);
  EXPECT_GT(fm_writes().size(), 0xF5u);  // warm initialisation ran all the same
  EXPECT_EQ(modeVoices, 9);
}

TEST_F(MidiTest, ColdAndWarmInitialisationWriteTheWholeSequence) {
  ASSERT_EQ(sound_cold_init(0x388), 1);
  const Writes all = writes_since(6);  // after the detection
  Writes expected;
  for (int reg = 1; reg <= 0xF5; ++reg) expected.push_back({reg, 0});
  expected.push_back({4, 6});
  for (const Writes& slot : kPianoSlots) {
    expected.push_back({0xBD, 0});
    expected.push_back({0x08, 0});
    expected.insert(expected.end(), slot.begin(), slot.end());
  }
  expected.push_back({0xBD, 0});  // mode switch
  expected.push_back({0xBD, 0});  // global parameters
  expected.push_back({0x08, 0});
  expected.insert(expected.end(), kWaveSelects.begin(), kWaveSelects.end());
  expected.push_back({1, 0x20});
  EXPECT_EQ(all, expected);

  // A warm start from a changed state ends in the same state and the same writes.
  const auto from = mark();
  note_on(0, 60);
  set_music_mode(1);
  SetPitchRange(7);
  const auto before_warm = mark();
  sound_warm_init();
  EXPECT_EQ(writes_since(before_warm), expected);
  EXPECT_GT(before_warm, from);
  EXPECT_EQ(percussion, 0);
  EXPECT_EQ(pitchRange, 1);
  EXPECT_EQ(modeWaveSel, 0x20);
  for (int v = 0; v < 9; ++v) EXPECT_EQ(vPitchBend[v], 0x2000);
}

TEST_F(MidiTest, ARegisterWriteTakesItsPausesOfMachineTime) {
  const auto t0 = now();
  send_output(0xA0, 0x12);
  const auto spent = (now() - t0).us();
  // An address, 6 status reads, the value and 35 status reads, about a microsecond each.
  EXPECT_GE(spent, 40u);
  EXPECT_LE(spent, 45u);
  ASSERT_EQ(fm_writes().size(), 1u);
  EXPECT_EQ(fm_writes()[0].reg, 0xA0);
  EXPECT_EQ(fm_writes()[0].value, 0x12);
}

struct NoteCase {
  int midi;
  int a0;
  int b0;
};

TEST_F(FmDriverTest, NoteOnWritesTheFNumberAndBlockOfEachNote) {
  const NoteCase cases[] = {
      {60, 0xB2, 0x2E},                      // F-number 690, block 3
      {69, 0x44, 0x32},                      // 580, block 4: stored one block higher
      {66, 0xCF, 0x2F},                      // 975, block 3: the last positive entry of F#
      {67, 0x05, 0x32},                      // 517, block 4
      {24, 0xB2, 0x22},                      // 690, block 0
      {107, 0x8B, 0x3E},                     // B: 651, block 7
      {108, 0xAF, 0x3E}, {127, 0xAF, 0x3E},  // clamped to 687, block 7
  };
  for (const auto& c : cases) {
    const auto from = mark();
    note_on(0, static_cast<std::int16_t>(c.midi));
    EXPECT_EQ(writes_since(from), (Writes{{0xA0, c.a0}, {0xB0, c.b0}})) << "note " << c.midi;
  }
  for (int midi = 0; midi <= 12; ++midi) {
    const auto from = mark();
    note_on(4, static_cast<std::int16_t>(midi));
    EXPECT_EQ(writes_since(from), (Writes{{0xA4, 0x59}, {0xB4, 0x21}})) << "note " << midi;
  }
}

TEST_F(FmDriverTest, PitchBendSpansTheRangeExactly) {
  note_on(2, 61);
  const Writes note61 = writes_since(mark() - 2);
  note_on(2, 59);
  const Writes note59 = writes_since(mark() - 2);
  note_on(2, 60);
  auto from = mark();
  SetVoicePitch(2, 0x3FFF);
  EXPECT_EQ(writes_since(from), note61);
  from = mark();
  SetVoicePitch(2, 0xFFFF);  // clamped to a full bend up
  EXPECT_EQ(writes_since(from), note61);
  EXPECT_EQ(vPitchBend[2], 0x3FFF);
  from = mark();
  SetVoicePitch(2, 0);
  EXPECT_EQ(writes_since(from), note59);
  from = mark();
  SetVoicePitch(2, 0x2000);
  EXPECT_EQ(writes_since(from), (Writes{{0xA2, 0xB2}, {0xB2, 0x2E}}));

  // Range 2: a full bend down from 62 lands on 60; out-of-range ranges clamp.
  SetPitchRange(2);
  note_on(2, 62);
  from = mark();
  SetVoicePitch(2, 0);
  EXPECT_EQ(writes_since(from), (Writes{{0xA2, 0xB2}, {0xB2, 0x2E}}));
  SetPitchRange(0);
  EXPECT_EQ(pitchRange, 1);
  SetPitchRange(40);
  EXPECT_EQ(pitchRange, 12);
}

TEST_F(FmDriverTest, NoteOffClearsOnlyTheKeyBit) {
  note_on(5, 69);
  const auto from = mark();
  note_off(5);
  EXPECT_EQ(writes_since(from), (Writes{{0xB5, 0x12}}));
  EXPECT_EQ(voiceKeyOn[5], 0);
  EXPECT_EQ(bxRegister[5], 0x12);
}

TEST_F(FmDriverTest, VoicesOutsideTheModeAreIgnored) {
  const std::uint16_t timbre[kTimbreValues] = {};
  const auto from = mark();
  for (std::uint16_t v : {9, 10, 11, 200}) {
    note_on(v, 60);
    note_off(v);
    SetVoicePitch(v, 0x3000);
    set_voice_volume(v, 10);
    set_voice_timbre(v, timbre);
  }
  EXPECT_EQ(mark(), from);
  EXPECT_EQ(lVoiceVolume[9], 127);
}

TEST_F(FmDriverTest, VolumeScalesCarriersAndAdditiveModulatorsOnly) {
  SetASlotParam(3, 0, 2);  // carrier of voice 0: key scale level 2
  auto from = mark();
  set_voice_volume(0, 0);
  // The modulator in FM connection keeps its level; the carrier goes to level 63 (47.25 dB down
  // on the chip, not silent) with its KSL bits.
  EXPECT_EQ(writes_since(from), (Writes{{0x40, 0x4F}, {0x43, 0xBF}}));
  EXPECT_EQ(lVoiceVolume[0], 0);

  from = mark();
  set_voice_volume(0, 500);  // clamped to 127
  EXPECT_EQ(lVoiceVolume[0], 127);
  EXPECT_EQ(writes_since(from), (Writes{{0x40, 0x4F}, {0x43, 0x80}}));

  // An additive modulator is scaled: level 15 is loudness 48, at volume 64 (48*64+64)/128 = 24.
  SetASlotParam(0, 12, 0);
  from = mark();
  set_voice_volume(0, 64);
  EXPECT_EQ(writes_since(from), (Writes{{0x40, 0x40 | (63 - 24)}, {0x43, 0x80 | (63 - 32)}}));
}

TEST_F(FmDriverTest, TimbreLoadsBothSlotsOfAVoice) {
  std::uint16_t timbre[kTimbreValues];
  for (int i = 0; i < 13; ++i) timbre[i] = static_cast<std::uint16_t>(i + 1);
  for (int i = 13; i < 26; ++i) timbre[i] = static_cast<std::uint16_t>(0x100 + i);  // low byte
  timbre[26] = 2;
  timbre[27] = 7;  // & 3
  const auto from = mark();
  set_voice_timbre(1, timbre);
  ASSERT_EQ(mark() - from, 8u + 7u);  // modulator with its feedback register, then carrier
  for (int i = 0; i < 13; ++i) EXPECT_EQ(paramSlot[1][i], i + 1);
  for (int i = 13; i < 26; ++i) EXPECT_EQ(paramSlot[4][i - 13], i);
  EXPECT_EQ(paramSlot[1][13], 2);
  EXPECT_EQ(paramSlot[4][13], 3);
  const Writes w = writes_since(from);
  // Modulator: KSL 1, level 9 unscaled (FM connection); feedback 3, FM; attack 4, decay 7;
  // sustain 5, release 8; AM, vibrato, sustaining, KSR, multiplier 2; wave 2.
  EXPECT_EQ(w[2], (std::pair<int, int>{0x41, 0x40 | 9}));
  EXPECT_EQ(w[3], (std::pair<int, int>{0xC1, 3 << 1}));
  EXPECT_EQ(w[4], (std::pair<int, int>{0x61, 0x47}));
  EXPECT_EQ(w[5], (std::pair<int, int>{0x81, 0x58}));
  EXPECT_EQ(w[6], (std::pair<int, int>{0x21, 0xF2}));
  EXPECT_EQ(w[7], (std::pair<int, int>{0xE1, 2}));
  EXPECT_EQ(w[14], (std::pair<int, int>{0xE4, 3}));
}

TEST_F(FmDriverTest, OneParameterWritesOnlyWhatItAffects) {
  struct Case {
    int param;
    int reg;
  };
  // Slot 8: offset 0x0A, the modulator of channel 5.
  const Case cases[] = {{0, 0x4A},  {8, 0x4A},  {1, 0x2A},  {5, 0x2A},  {9, 0x2A},  {10, 0x2A},
                        {11, 0x2A}, {2, 0xC5},  {12, 0xC5}, {3, 0x6A},  {6, 0x6A},  {4, 0x8A},
                        {7, 0x8A},  {13, 0xEA}, {14, 0xBD}, {15, 0xBD}, {17, 0xBD}, {16, 0x08}};
  for (const auto& c : cases) {
    const auto from = mark();
    SetASlotParam(8, static_cast<std::uint16_t>(c.param), 1);
    const Writes w = writes_since(from);
    ASSERT_EQ(w.size(), 1u) << "parameter " << c.param;
    EXPECT_EQ(w[0].first, c.reg) << "parameter " << c.param;
  }
  EXPECT_EQ(paramSlot[8][13], 1);

  // The global indexes have no place in a slot's row: the next slot keeps its parameters.
  const std::uint8_t next = paramSlot[9][0];
  SetASlotParam(8, 14, 3);
  SetASlotParam(8, 17, 3);
  EXPECT_EQ(paramSlot[9][0], next);
  const auto from = mark();
  SetASlotParam(8, 18, 1);
  SetASlotParam(18, 0, 1);
  SndSetAllPrm(40);
  EXPECT_EQ(mark(), from);
  // A carrier has no feedback register of its own.
  SetASlotParam(3, 2, 5);
  EXPECT_EQ(mark(), from);
}

TEST_F(FmDriverTest, WaveSelectReachesTheChipOnlyWhenEnabled) {
  SetASlotParam(0, 13, 3);
  EXPECT_EQ(writes_since(mark() - 1), (Writes{{0xE0, 3}}));
  SetWaveSel(0);
  EXPECT_EQ(writes_since(mark() - 1), (Writes{{0x01, 0}}));
  SetASlotParam(0, 13, 3);
  EXPECT_EQ(writes_since(mark() - 1), (Writes{{0xE0, 0}}));
}

TEST_F(FmDriverTest, GlobalParametersGoToRegistersBDAnd08) {
  const auto from = mark();
  SetGParam(1, 1, 1);
  EXPECT_EQ(writes_since(from), (Writes{{0xBD, 0xC0}, {0x08, 0x40}}));
}

TEST_F(FmDriverTest, PercussiveModeTunesTheDrumChannelsAndKeysThemThroughBD) {
  auto from = mark();
  set_music_mode(1);
  Writes w = writes_since(from);
  // Tom-tom channel 8 at driver note 24 (C, block 1), snare channel 7 at 31 (G, block 2).
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0], (std::pair<int, int>{0xA8, 0xB2}));
  EXPECT_EQ(w[1], (std::pair<int, int>{0xB8, 0x06}));
  EXPECT_EQ(w[2], (std::pair<int, int>{0xA7, 0x05}));
  EXPECT_EQ(w[3], (std::pair<int, int>{0xB7, 0x0A}));
  EXPECT_EQ(w.back(), (std::pair<int, int>{0xBD, 0x20}));
  EXPECT_EQ(modeVoices, 11);
  EXPECT_EQ(paramSlot[12][3], 10);  // bass drum modulator
  EXPECT_EQ(paramSlot[16][1], 12);  // snare drum

  from = mark();
  note_on(6, 48);  // bass drum has a pitch
  EXPECT_EQ(writes_since(from), (Writes{{0xA6, 0xB2}, {0xB6, 0x0A}, {0xBD, 0x30}}));
  from = mark();
  note_on(7, 90);  // snare: no pitch of its own
  EXPECT_EQ(writes_since(from), (Writes{{0xBD, 0x38}}));
  from = mark();
  note_on(8, 60);
  EXPECT_EQ(writes_since(from),
            (Writes{{0xA8, 0xB2}, {0xB8, 0x0E}, {0xA7, 0x05}, {0xB7, 0x12}, {0xBD, 0x3C}}));
  from = mark();
  note_on(8, 60);  // same tom-tom note: only the drum bit
  EXPECT_EQ(writes_since(from), (Writes{{0xBD, 0x3C}}));
  note_on(9, 1);
  note_on(10, 1);
  EXPECT_EQ(percBits, 0x1F);
  from = mark();
  note_off(7);
  EXPECT_EQ(writes_since(from), (Writes{{0xBD, 0x37}}));
  from = mark();
  SetVoicePitch(8, 0);  // drums ignore pitch bend
  EXPECT_EQ(mark(), from);

  // The hi-hat's single slot (13, a modulator slot) follows its voice volume.
  from = mark();
  set_voice_volume(10, 0);
  EXPECT_EQ(writes_since(from), (Writes{{0x51, 0x3F}}));

  from = mark();
  set_music_mode(0);
  w = writes_since(from);
  EXPECT_EQ(w.back(), (std::pair<int, int>{0xBD, 0x00}));
  EXPECT_EQ(percBits, 0);
  EXPECT_EQ(modeVoices, 9);
}

}  // namespace
