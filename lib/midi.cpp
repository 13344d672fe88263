// The music player: parses the loaded file in place from the timer's time-out routine and hands
// notes, volumes, bends and timbres to the FM driver.
#include "lib/midi.h"

#include "lib/common.h"
#include "platform/files.h"
#include "platform/fm.h"
#include "platform/interrupts.h"
#include "platform/machine_time.h"
#include "platform/memory.h"

namespace tessera {

std::uint8_t* midi_data = nullptr;
std::uint32_t midi_length = 0;
std::uint16_t tracks = 0;
std::uint16_t tick_quarter_note = 0;
std::uint8_t* track_ptr[kMaxTracks] = {};
std::uint8_t track_stat[kMaxTracks] = {};
std::uint32_t abs_time[kMaxTracks] = {};
std::uint16_t ctrk = 0;
std::uint8_t** music_ptr_ptr = &track_ptr[0];
std::uint8_t* status = &track_stat[0];
std::uint32_t tick_count = 0;
std::uint8_t end_of_data = 0;
std::uint8_t _playing_flag = 0;
std::uint16_t current_vol[11] = {};
std::uint8_t volume_flag = 1;
std::uint8_t fm_ok = 0;
std::uint8_t clock_in = 0;

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;
constexpr std::uint32_t kTrackDone = 0x7FFFFFFF;
constexpr std::uint16_t kIdleTicks = 0xFFFF;
constexpr unsigned kVoices = 11;
constexpr std::uint8_t kFmPrefix[3] = {0x00, 0x00, 0x3F};
constexpr std::uint8_t kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

// Set while the time-out routine may play midi_data: a song loaded and neither stopped, closed,
// nor found to last no time at all (which would restart on every tick).
bool song_on = false;
const std::uint8_t* song_end = nullptr;

std::uint32_t bytes_left() {
  const std::uint8_t* p = *music_ptr_ptr;
  return p < song_end ? static_cast<std::uint32_t>(song_end - p) : 0;
}

// A track that runs out of data ends where the data does.
void end_track() {
  *music_ptr_ptr = const_cast<std::uint8_t*>(song_end);
  *status = kTrackEnded;
}

bool take_byte(std::uint8_t& b) {
  if (bytes_left() == 0) {
    end_track();
    return false;
  }
  b = *(*music_ptr_ptr)++;
  return true;
}

void skip_bytes(std::uint32_t n) {
  if (n > bytes_left()) {
    end_track();
    return;
  }
  *music_ptr_ptr += n;
}

void select_track(std::uint16_t t) {
  ctrk = t;
  music_ptr_ptr = &track_ptr[t];
  status = &track_stat[t];
}

void silence_voices() {
  for (unsigned v = 0; v < kVoices; ++v) {
    set_voice_volume(static_cast<std::uint16_t>(v), 0);
    note_off(static_cast<std::uint16_t>(v));
  }
}

// System common and real-time bytes carry no music here: skip their data.
void system_message(std::uint8_t stat) {
  if (stat == 0xF2) {
    skip_bytes(2);
  } else if (stat == 0xF1 || stat == 0xF3) {
    skip_bytes(1);
  }
}

// Makes the track whose event is due first current (ties to the lower track) and returns the
// ticks until then; 0 with end_of_data set once every track has ended.
std::uint16_t choose_track() {
  unsigned best = 0;
  for (unsigned i = 1; i < tracks; ++i) {
    if (abs_time[i] < abs_time[best] && track_stat[i] != kTrackEnded) best = i;
  }
  if (track_stat[best] == kTrackEnded) {
    end_of_data = 1;
    _playing_flag = 0;
    // A song that lasts no time would restart on every tick: it stops instead.
    if (tick_count == 0) {
      song_on = false;
      set_clock_rate(0);
    }
    return 0;
  }
  const std::uint32_t delay = abs_time[best] - tick_count;
  tick_count = abs_time[best];
  select_track(static_cast<std::uint16_t>(best));
  return static_cast<std::uint16_t>(delay);
}

}  // namespace

void init_midi() {
  if (clock_in) return;
  if (!sound_cold_init(pc::kFmAddressPort)) {
    fm_ok = 0;
    return;
  }
  clock_install();
  fm_ok = 1;
  clock_in = 1;
}

std::uint8_t play_midi(const char* name) {
  if (!fm_ok) return 0;
  if (!clock_in) return 1;
  const int file = pc::raw_open(name);
  if (file < 0) {
    fm_ok = 0;
    return 2;
  }
  long length = pc::raw_length(file);
  if (length < 0) length = 0;
  if (length > static_cast<long>(kMaxSongBytes)) length = kMaxSongBytes;
  auto* buffer = static_cast<std::uint8_t*>(pc::far_alloc(length > 0 ? length : 1));
  if (buffer == nullptr) {
    pc::raw_close(file);
    return 3;
  }
  pc::raw_seek(file, 0);
  long got = pc::raw_read(file, buffer, static_cast<std::size_t>(length));
  pc::raw_close(file);
  if (got < 0) got = 0;

  // The time-out routine stays off until the new song is set up and its countdown armed.
  const pc::InterruptState saved = pc::save_and_disable();
  if (midi_data != nullptr) pc::far_free(midi_data);
  midi_data = buffer;
  midi_length = static_cast<std::uint32_t>(got);
  song_on = true;
  setup_data(midi_data, midi_length);
  start_melody();
  pc::restore(saved);
  return 0;
}

void stop_melody() {
  if (!fm_ok || !clock_in) return;
  const pc::InterruptState saved = pc::save_and_disable();
  _playing_flag = 0;
  song_on = false;
  set_clock_rate(0);
  pc::far_free(midi_data);
  midi_data = nullptr;
  midi_length = 0;
  pc::restore(saved);
}

void close_midi() {
  const pc::InterruptState saved = pc::save_and_disable();
  if (fm_ok) silence_voices();
  if (clock_in) {
    clock_uninstall();
    clock_in = 0;
  }
  // Whatever countdown is left must not play this song into the next init_midi.
  song_on = false;
  pc::restore(saved);
}

std::uint16_t case_time_out() {
  if (!song_on || midi_data == nullptr) return kIdleTicks;
  if (!_playing_flag) {
    // The countdown armed here reads as overrun, so the first events after time 0 follow at
    // once: kept as the system always played its loops.
    setup_data(midi_data, midi_length);
    start_melody();
    return 1;
  }
  return process_event();
}

void setup_data(std::uint8_t* buffer, std::uint32_t length) {
  silence_voices();
  for (auto& v : current_vol) v = 0;
  tick_count = 0;
  ctrk = 0;
  midi_data = buffer;
  midi_length = length;
  song_end = buffer + length;
  if (length >= 14) {
    tracks = get_word(buffer + 10);
    tick_quarter_note = get_word(buffer + 12);
  } else {
    tracks = 0;
    tick_quarter_note = 0;
  }
  setup_tracks();
  for (unsigned t = 0; t < kMaxTracks; ++t) {
    select_track(static_cast<std::uint16_t>(t));
    if (*status == kTrackEnded) {
      abs_time[t] = kTrackDone;
      continue;
    }
    abs_time[t] = get_length();
    // The first status is looked at, not taken: process_event reads it again.
    if (bytes_left() == 0) end_track();
    if (*status == kTrackEnded) {
      abs_time[t] = kTrackDone;
    } else {
      track_stat[t] = *track_ptr[t];
    }
  }
  select_track(0);
}

void setup_tracks() {
  const std::uint32_t length = midi_length;
  std::uint64_t chunk = length >= 8 ? 8 + std::uint64_t{get_dword(midi_data + 4)} : length;
  for (unsigned t = 0; t < kMaxTracks; ++t) {
    // Tracks past the 16th are not played; missing or cut-off chunks are tracks already ended.
    if (t >= tracks || chunk + 8 > length) {
      track_ptr[t] = midi_data + length;
      track_stat[t] = kTrackEnded;
      continue;
    }
    track_ptr[t] = midi_data + chunk + 8;
    track_stat[t] = 0;
    chunk += 8 + std::uint64_t{get_dword(midi_data + chunk + 4)};
  }
  if (tracks > kMaxTracks) tracks = kMaxTracks;
}

void start_melody() {
  select_track(0);
  end_of_data = 0;
  set_tempo(tick_quarter_note, kDefaultTempo);
  // The first event due may lie after time 0, and on any track.
  std::uint16_t d = choose_track();
  if (end_of_data) {
    d = 1;
  } else if (d == 0) {
    d = process_event();
  }
  start_time_out(d);
  _playing_flag = 1;
}

std::uint32_t get_length() {
  std::uint8_t b = 0;
  if (!take_byte(b)) return 0;
  std::uint32_t value = b;
  if (b & 0x80) {
    value = b & 0x7F;
    do {
      if (!take_byte(b)) break;
      value = (value << 7) + (b & 0x7F);
    } while (b & 0x80);
  }
  return value;
}

std::uint16_t process_event() {
  for (;;) {
    // Only a malformed start can leave the current track ended here.
    if (*status != kTrackEnded) {
      std::uint8_t b = 0;
      if (bytes_left() == 0) {
        end_track();
      } else {
        b = **music_ptr_ptr;
        if (b & 0x80) {
          *status = b;
          ++*music_ptr_ptr;
        }
        const std::uint8_t stat = *status;
        if (stat == 0xF0 || stat == 0xF7) {
          skip_bytes(get_length());
        } else if (stat == 0xFF) {
          meta_event();
        } else if (stat > 0xF0) {
          system_message(stat);
        } else {
          midi_event(stat);
        }
      }
    }
    const std::uint16_t d = get_next_delay();
    if (d == 0 && !end_of_data) continue;
    return d ? d : 1;
  }
}

std::uint16_t get_next_delay() {
  if (*status == kTrackEnded) {
    abs_time[ctrk] = kTrackDone;
  } else {
    abs_time[ctrk] += get_length();
    if (*status == kTrackEnded) abs_time[ctrk] = kTrackDone;
  }
  return choose_track();
}

void set_tempo(std::uint16_t division, std::uint32_t tempo) {
  std::uint32_t divisor = 0;
  if (division & 0x8000) {
    // Time code: -frames per second in the high byte, ticks per frame in the low one.
    const unsigned fps = static_cast<unsigned>(-static_cast<std::int8_t>(division >> 8));
    const unsigned per_second = fps * (division & 0xFF);
    if (per_second != 0) divisor = pc::kPitHz / per_second;
    if (divisor > 0xFFFF) divisor = 0;
  } else if (division != 0) {
    // The player's own arithmetic: 1194 clocks a millisecond, kPitHz / 1000 rounded up.
    divisor = ((tempo / 1000) * 1194) / division;
  }
  set_clock_rate(static_cast<std::uint16_t>(divisor));
}

void midi_event(std::uint8_t stat) {
  const std::uint16_t voice = stat & 0x0F;
  const unsigned kind = (stat >> 4) & 7;
  const std::uint32_t n = kDataBytes[kind];
  if (n > bytes_left()) {
    end_track();
    return;
  }
  const std::uint8_t* p = *music_ptr_ptr;
  const std::uint8_t d1 = n > 0 ? p[0] : 0;
  const std::uint8_t d2 = n > 1 ? p[1] : 0;
  *music_ptr_ptr += n;
  if (voice >= kVoices) return;
  switch (kind) {
    case 0:
      note_off(voice);
      break;
    case 1:
      my_note_on(voice, d1, d2);
      break;
    case 2:
      if (d2 != current_vol[voice] && volume_flag) set_voice_volume(voice, d2);
      current_vol[voice] = d2;
      break;
    case 5:
      if (d1 != current_vol[voice]) {
        if (volume_flag) set_voice_volume(voice, d1);
        current_vol[voice] = d1;
      }
      break;
    case 6:
      SetVoicePitch(voice, static_cast<std::uint16_t>(d2 * 128 + d1));
      break;
    default:
      break;
  }
}

void meta_event() {
  std::uint8_t type = 0;
  if (!take_byte(type)) return;
  if (type == kTrackEnded) {
    *status = kTrackEnded;
    return;
  }
  if (type == 0x51) {
    if (bytes_left() < 4) {
      end_track();
      return;
    }
    const std::uint8_t* p = *music_ptr_ptr + 1;
    const std::uint32_t tempo = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    *music_ptr_ptr += 4;
    set_tempo(tick_quarter_note, tempo);
    return;
  }
  const std::uint32_t n = get_length();
  if (*status == kTrackEnded) return;
  if (n > bytes_left()) {
    end_track();
    return;
  }
  const std::uint8_t* p = *music_ptr_ptr;
  if (type == 0x7F && n >= 5 && p[0] == kFmPrefix[0] && p[1] == kFmPrefix[1] &&
      p[2] == kFmPrefix[2]) {
    fm_specific(static_cast<std::uint16_t>(p[3] * 256 + p[4]), p + 5, n - 5);
  }
  *music_ptr_ptr += n;
}

void my_note_on(std::uint16_t voice, std::uint8_t note, std::uint8_t velocity) {
  if (voice >= kVoices) return;
  if (velocity == 0) {
    note_off(voice);
    current_vol[voice] = 0;
    return;
  }
  if (velocity != current_vol[voice]) {
    set_voice_volume(voice, velocity);
    current_vol[voice] = velocity;
  }
  note_on(voice, note);
}

void fm_specific(std::uint16_t code, const std::uint8_t* data, std::uint32_t length) {
  switch (code) {
    case 1:
      if (length >= 1 + kTimbreValues) {
        std::uint16_t timbre[kTimbreValues];
        for (unsigned i = 0; i < kTimbreValues; ++i) timbre[i] = data[1 + i];
        set_voice_timbre(data[0], timbre);
      }
      break;
    case 2:
      if (length >= 1) set_music_mode(data[0]);
      break;
    case 3:
      if (length >= 1) SetPitchRange(data[0]);
      break;
    default:
      break;
  }
}

}  // namespace tessera
