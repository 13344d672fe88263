#pragma once
// Our General MIDI bank of FM timbres: one for each of the 128 programs and the five drums of
// the percussive mode, written as a timbre sheet in the score syntax, and the map of the
// percussion channel's keys onto those drums.
#include "tools/music/score.h"

namespace tools {

// The General MIDI names, by program change byte (0 is program 1, the acoustic grand piano).
extern const char* const kGmProgramNames[kPrograms];
// The 16 families of eight programs.
extern const char* const kGmFamilyNames[kPrograms / 8];

// The bank's sheet as text (what `make-music --bank` prints), and as read.
const char* gm_bank_source();
const TimbreSheet& gm_bank();

// A key of the percussion channel (MIDI channel 10): the drum that plays it (0 bass drum to 4
// hi-hat, as kDrumNames, or -1 none), the note that tunes it (the bass drum and the tom-tom;
// the others have no pitch) and how long its key stays down. Drums whose decay equals their
// release sound the same however long that is; the hi-hat and cymbals ring on while the key is
// down, so that an open hi-hat or a crash rings longer than a closed hi-hat or a ride.
struct GmDrumKey {
  const char* name;
  int drum;
  int note;
  int hold_ms;
};
// Keys 27 to 87; nullptr for others.
const GmDrumKey* gm_drum_key(int key);

}  // namespace tools
