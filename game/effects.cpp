/*
 * Builds the sound patterns out of single speaker tones: make turns its number into a run of beep
 * calls, whose waits add up.
 */
#include "game/effects.h"

#include "platform/speaker.h"

namespace game {

void beep(std::int16_t hz, std::int16_t ms) {
  // A negative argument would wrap to an endless tone or wait; it plays as nothing instead.
  pc::sound(hz > 0 ? static_cast<unsigned>(hz) : 0u);
  pc::delay(ms > 0 ? static_cast<unsigned>(ms) : 0u);
  pc::nosound();
}

void make(std::int16_t pattern) {
  switch (pattern) {
    case 1:
      // Ten tones, 40 to 130 Hz, 400 ms in all.
      for (std::int16_t hz = 40; hz < 140; hz += 10) beep(hz, 40);
      break;
    case 2:
      for (std::int16_t hz = 300; hz >= 230; hz -= 70) beep(hz, 5);
      break;
    case 3:
      for (std::int16_t hz = 300; hz >= 100; hz -= 70) beep(hz, 20);
      break;
    case 4:
      // Falls, drops low and climbs, then climbs again higher up: 253 tones of 3 ms, 759 ms in
      // all.
      for (std::int16_t hz = 500; hz >= 400; --hz) beep(hz, 3);
      for (std::int16_t hz = 50; hz <= 100; ++hz) beep(hz, 3);
      for (std::int16_t hz = 400; hz <= 500; ++hz) beep(hz, 3);
      break;
    case 5:
      for (int round = 0; round < 3; ++round) {
        for (std::int16_t hz = 500; hz <= 550; hz += 40) beep(hz, 5);
      }
      break;
    default:
      break;
  }
}

}  // namespace game
