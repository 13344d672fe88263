#pragma once
// The music module's globals outlive a machine: this puts them back to their power-on state, and
// forgets the song buffer, which was released with the machine that held it.
#include "lib/midi.h"

namespace fixture {

inline void reset_midi_player() {
  tessera::close_midi();
  tessera::midi_data = nullptr;
  tessera::midi_length = 0;
  tessera::fm_ok = 0;
  tessera::clock_in = 0;
  tessera::_playing_flag = 0;
  tessera::sound_delay = 0;
  tessera::user_routine_on = 0;
  tessera::time_out_routine = tessera::case_time_out;
}

}  // namespace fixture
