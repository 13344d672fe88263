/*
 * Turns a Standard MIDI File into a one-track music file for a driver with nine FM voices, or with
 * six voices and five drums, and reports what was lost on the way. The tracks are first merged
 * into one ordered list, which also settles the mode, the bend range, the tempos and the meters.
 * The output's tick rate is chosen next, since each time written depends on it. The list is then
 * played through: state kept by channel, voice and key decides which voice sounds each note, and
 * timed messages collect in a buffer. That buffer is sorted and encoded last, while the counts
 * gathered during playing become the text of the summary.
 */
#include "tools/music/midi_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/music/gm_bank.h"
#include "tools/music/mdi_bytes.h"
#include "tools/music/smf.h"

namespace tools {
namespace {

using mdi::be;
using mdi::bytes_of;
using mdi::fm_event;
using mdi::kMaxGap;
using mdi::kMaxSongBytes;
using mdi::vlq;

constexpr int kChannels = 16;
constexpr int kDrumChannel = 9;  // MIDI channel 10
// Drum d plays on voice 6 + d, so the five drums take voices 6 to 10 and the melodic notes keep 0
// to 5.
constexpr int kFirstDrumVoice = 6;
constexpr int kVoicesAlone = 9;
constexpr int kVoicesBesideDrums = 6;
constexpr int kLowestNote = 12;    // the driver's C0
constexpr int kHighestNote = 107;  // and its B7
// 120 quarters a minute, which a MIDI file means until its first tempo event.
constexpr std::uint32_t kDefaultTempo = 500000;
constexpr std::uint32_t kFastestTempo = 20000;  // 3000 quarters a minute
constexpr double kMaxTickRate = 1000;           // a tick a millisecond is finer than the ear hears
// 2000 ticks a second: a tempo map too wide for one division is timed in milliseconds.
constexpr std::uint32_t kFastestDivisor = 597;
// The division field of a MIDI header has 15 bits for ticks a quarter; its top bit marks time code
// instead.
constexpr std::uint32_t kMaxDivision = 0x7FFF;
constexpr int kBendCentre = 0x2000;
constexpr int kMaxBend = 0x3FFF;
constexpr int kMaxBendCents = 1200;         // the driver bends 12 semitones at most
constexpr double kFullScaleDb = 0.75 * 63;  // a voice volume of 0 takes a loud carrier this low

// A tempo event's microseconds a quarter note, no faster than the fastest tempo played.
std::uint32_t tempo_of(const smf::Event& e) {
  // The casts to unsigned bytes matter where char is signed: a byte of 0x80 or more would
  // otherwise spread its sign over the whole number. The caller must have asked is_tempo first,
  // which makes sure of the three bytes.
  const std::uint32_t us = static_cast<std::uint32_t>(static_cast<std::uint8_t>(e.data[0]) << 16 |
                                                      static_cast<std::uint8_t>(e.data[1]) << 8 |
                                                      static_cast<std::uint8_t>(e.data[2]));
  return std::max(us, kFastestTempo);
}

bool is_tempo(const smf::Event& e) {
  return e.status == smf::kMeta && e.data1 == smf::kMetaTempo && e.data.size() >= 3;
}

// A note on with velocity 0 is a note off in MIDI, and both forms must sort and play alike.
bool is_note_off(const smf::Event& e) {
  const int kind = e.status & 0xF0;
  return kind == 0x80 || (kind == 0x90 && e.data2 == 0);
}

// The driver's volume for a note: velocity, channel volume and expression each as
// 40 log10(value / 127) dB, the curve that General MIDI asks of volume; the driver takes a loud
// carrier down by up to 47 dB in proportion to 127 - volume. 1 is as quiet as it gets: 0 would
// be a note off.
int driver_volume(int velocity, int volume, int expression) {
  if (velocity <= 0 || volume <= 0 || expression <= 0) return 1;
  // The three curves add up in dB, so one logarithm of the product does for them. Velocity 64 with
  // volume and expression at 127 gives 40 log10(127 / 64) = 11.9 dB, a quarter of the 47.25 dB
  // range, and so a volume of 96. With all three at 127 the formula gives 128, which the clamp
  // brings to 127.
  const double db = 40.0 * std::log10(127.0 * 127.0 * 127.0 /
                                      (static_cast<double>(velocity) * volume * expression));
  return std::clamp(static_cast<int>(std::lround(128.0 * (1.0 - db / kFullScaleDb))), 1, 127);
}

std::string clock_text(double seconds) {
  // Rounding to tenths comes before the split into minutes and seconds, so that 59.96 s carries
  // over to 1:00.0 and does not print as 0:60.0.
  const int tenths = static_cast<int>(std::lround(seconds * 10));
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

std::string moment_text(const SongMoment& m) {
  if (m.bar == 0) return clock_text(m.seconds);
  return "bar " + std::to_string(m.bar) + " beat " + std::to_string(m.beat) + ", " +
         clock_text(m.seconds);
}

// Seconds and bars of the file's ticks, for the report.
class TimeMap {
 public:
  // Keeps references and copies nothing: the file and both lists may be filled after this is
  // built, but must be complete and in tick order before a time is asked for.
  TimeMap(const smf::File& file, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& tempos,
          const std::vector<std::pair<std::uint32_t, std::uint32_t>>& meters)
      : file_(file), tempos_(tempos), meters_(meters) {}

  double seconds(std::uint32_t tick) const {
    if (file_.time_code()) {
      const double fps =
          file_.frames_per_second() == 29 ? 30000.0 / 1001 : file_.frames_per_second();
      return tick / (fps * file_.ticks_per_frame());
    }
    double s = 0;
    std::uint32_t at = 0, tempo = kDefaultTempo;
    // Adds up the stretches between tempo changes, each at the tempo that held before it. With 480
    // ticks a quarter, 500000 us at first and 250000 us from tick 960, tick 1440 is at 1.0 + 0.25
    // = 1.25 s.
    for (const auto& [t, us] : tempos_) {
      if (t > tick) break;
      s += static_cast<double>(t - at) * tempo / 1e6 / file_.division;
      at = t;
      tempo = us;
    }
    return s + static_cast<double>(tick - at) * tempo / 1e6 / file_.division;
  }

  SongMoment moment(std::uint32_t tick) const {
    SongMoment m;
    m.tick = tick;
    m.seconds = seconds(tick);
    if (file_.time_code()) return m;
    // A meter applies from its tick; one that comes inside a bar starts a new bar there.
    std::uint64_t bar = 1, start = 0, bar_ticks = 4ull * file_.division,
                  beat_ticks = file_.division;
    for (const auto& [t, meter] : meters_) {
      if (t > tick) break;
      // Rounds up, so that a bar cut short by the new meter still counts as one. At 480 ticks a
      // quarter a 4/4 bar has 1920 ticks; a change to 3/4 at tick 2400 adds (2400 + 1919) / 1920 =
      // 2, and bar 3 begins there. A meter at tick 0 adds nothing.
      bar += (t - start + bar_ticks - 1) / bar_ticks;
      start = t;
      // The stored meter holds the denominator as a power of two, so the shift divides a whole
      // note into beats. Both lower limits keep the divisions by beat_ticks and bar_ticks from
      // dividing by zero, even for a numerator of 0.
      beat_ticks = std::max<std::uint64_t>(1, 4ull * file_.division >> (meter & 0xFF));
      bar_ticks = beat_ticks * std::max(1u, meter >> 8);
    }
    m.bar = static_cast<int>(bar + (tick - start) / bar_ticks);
    m.beat = static_cast<int>((tick - start) % bar_ticks / beat_ticks) + 1;
    return m;
  }

 private:
  const smf::File& file_;
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& tempos_;
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& meters_;  // num << 8 | log2 den
};

// The parameter a channel's data entry sets; only the bend range (registered parameter 0, 0)
// is kept.
struct Parameters {
  // What the caller must do with a controller: count it as an ignored controller (none), count it
  // as ignored data (ignored), or leave it out of the report (selection, bend_range).
  enum class Use { none, selection, bend_range, ignored };

  int msb = 127, lsb = 127;  // 127, 127: none selected
  bool registered = true;
  int bend_cents = 200;

  // What the controller does to the parameters: nothing (it is no parameter controller),
  // selects one, sets the bend range, or sets another, which is ignored.
  Use apply(int controller, int value) {
    const bool none = msb == 127 && lsb == 127;
    switch (controller) {
      case 101:
      case 100:
      case 99:
      case 98:
        (controller == 101 || controller == 99 ? msb : lsb) = value;
        // Controllers 100 and 101 select a registered parameter, 98 and 99 one that is not. The
        // last of the four to arrive decides which kind the number pair means.
        registered = controller >= 100;
        return Use::selection;
      case 6:
      case 38:
        // Data that comes with no parameter selected has nothing to set, and is passed over
        // without being counted.
        if (none) return Use::selection;
        if (!registered || msb != 0 || lsb != 0) return Use::ignored;
        // Controller 6 sets the semitones and keeps the cents; 38 sets the cents and keeps the
        // semitones. From 200, a 6 with value 12 gives 1200, and a 38 with value 50 then gives
        // 1250. The driver's limit is applied later, where the range is used.
        bend_cents = controller == 6 ? value * 100 + bend_cents % 100
                                     : bend_cents / 100 * 100 + std::min(value, 99);
        return Use::bend_range;
      case 96:
      case 97:
        return none ? Use::selection : Use::ignored;
      default:
        return Use::none;
    }
  }
  // Deselects the parameter but keeps the bend range, which therefore outlasts a reset of all
  // controllers.
  void reset() { msb = lsb = 127; }
};

// A channel as the events so far have left it; the initial values hold for a file that never sets
// them. A new note reads its program, volume, expression and bend from here.
struct Channel {
  int program = 0;
  int volume = 100;
  int expression = 127;
  bool pedal = false;
  int bend = kBendCentre;
  Parameters parameters;
};

// One voice of the driver, melodic or drum. A voice can be free (busy is false) and still owe a
// note off (off_pending), which must go out before its next note on. The drums use just busy,
// start, note and the two off fields, and their busy, once set, stays set: it means that the drum
// has been struck.
struct Voice {
  bool busy = false;   // a note holds it, by its key or by the pedal
  bool pedal = false;  // its key is up and the pedal holds it
  int channel = -1;    // of its note, or of its last one
  int key = 0;         // as the file gives it
  int note = 0;        // as it plays
  int velocity = 0;
  int volume = -1;  // last sent
  int timbre = -1;  // loaded, -1 unknown
  int bend = -1;    // last sent, -1 unknown
  std::uint32_t start = 0;
  std::uint64_t order = 0;  // of its note on: the oldest gives way first
  std::uint32_t released = 0;
  bool off_pending = false;  // a note of no length: its note off waits a tick
  std::uint32_t off_due = 0;
};

// One whole message, status byte included, at a tick of the output; write leaves the status out
// where running status allows.
struct OutEvent {
  std::uint32_t tick;
  std::string bytes;
};

// An event with its sort keys. The pointer leads into the tracks of file_, which must not change
// once the list is built.
struct SourceEvent {
  std::uint32_t tick;
  int off;  // 0 for note offs, which play first at their tick so that their voices are free
  int track;
  std::size_t index;
  const smf::Event* event;
};

// Converts one song. Apart from the report, run resets nothing, so that each song needs an
// importer of its own. The options and the report are references, and must outlive it.
class Importer {
 public:
  Importer(const std::string& name, const MidiOptions& options, MidiReport& report)
      : name_(name), options_(options), report_(report) {}

  bool run(const std::string& bytes, std::string& mdi, std::string& error) {
    std::string why;
    if (!smf::read(bytes, file_, why)) {
      error = name_ + ": " + why;
      return false;
    }
    // The report is cleared after the file has been read, so a file that cannot be read leaves the
    // caller's report alone.
    report_ = MidiReport{};
    report_.tracks = static_cast<int>(file_.tracks.size());
    gather();
    choose_timing();
    play();
    // Also the outcome for a file that has notes on channel 10 alone when the melodic mode is
    // asked for, since those are dropped.
    if (report_.notes == 0 && report_.drum_hits == 0) {
      error = name_ + ": the file plays no notes";
      return false;
    }
    mdi = write();
    report_.bytes = mdi.size();
    // The size is known once everything is encoded, so mdi and the report are already filled when
    // this returns false.
    if (mdi.size() > kMaxSongBytes) {
      error = name_ + ": the music file would take " + std::to_string(mdi.size()) +
              " bytes; the player reads " + std::to_string(kMaxSongBytes) +
              ": shorten the song, or thin its notes, bends and volume changes";
      return false;
    }
    return true;
  }

 private:
  // ---- The whole song in order, and what must be known before playing it ------------------

  void gather() {
    for (std::size_t t = 0; t < file_.tracks.size(); ++t) {
      const smf::Track& track = file_.tracks[t];
      end_tick_ = std::max(end_tick_, track.end_tick);
      for (std::size_t i = 0; i < track.events.size(); ++i) {
        const smf::Event& e = track.events[i];
        const int kind = e.status & 0xF0;
        events_.push_back(
            {e.tick, is_note_off(e) && e.status < 0xF0 ? 0 : 1, static_cast<int>(t), i, &e});
        if (kind == 0x90 && e.data2 > 0 && (e.status & 0x0F) == kDrumChannel) drum_notes_ = true;
      }
    }
    // The four keys leave no two events equal, so a plain sort gives one fixed order. Note offs
    // come before the rest of their tick in whichever track they stand; key_down puts right the
    // one case where this turns a note round.
    std::sort(events_.begin(), events_.end(), [](const SourceEvent& a, const SourceEvent& b) {
      if (a.tick != b.tick) return a.tick < b.tick;
      if (a.off != b.off) return a.off < b.off;
      if (a.track != b.track) return a.track < b.track;
      return a.index < b.index;
    });

    percussive_ = options_.mode == MidiOptions::Mode::percussive ||
                  (options_.mode == MidiOptions::Mode::automatic && drum_notes_);
    voices_ = percussive_ ? kVoicesBesideDrums : kVoicesAlone;

    // Tempos and meters, and the driver's one bend range: the widest any bending channel asks.
    Parameters parameters[kChannels];
    bool bends[kChannels] = {};
    int cents[kChannels] = {};
    for (const SourceEvent& s : events_) {
      const smf::Event& e = *s.event;
      const int channel = e.status & 0x0F;
      if (is_tempo(e) && !file_.time_code()) {
        tempos_.push_back({e.tick, tempo_of(e)});
      } else if (e.status == smf::kMeta && e.data1 == smf::kMetaTimeSignature &&
                 e.data.size() >= 2) {
        const unsigned num = static_cast<std::uint8_t>(e.data[0]);
        const unsigned den =
            std::min(6u, static_cast<unsigned>(static_cast<std::uint8_t>(e.data[1])));
        meters_.push_back({e.tick, num << 8 | den});
      } else if ((e.status & 0xF0) == 0xB0 && channel != kDrumChannel) {
        if (e.data1 == 121) {
          parameters[channel].reset();
        } else {
          parameters[channel].apply(e.data1, e.data2);
        }
        // Keeps the widest range the channel has had so far, since it may narrow it later and the
        // driver's range has to cover both.
        cents[channel] = std::max(cents[channel], parameters[channel].bend_cents);
      } else if ((e.status & 0xF0) == 0xE0 && channel != kDrumChannel) {
        bends[channel] = true;
        cents[channel] = std::max(cents[channel], parameters[channel].bend_cents);
      }
    }
    int widest = 0;
    for (int c = 0; c < kChannels; ++c)
      if (bends[c]) widest = std::max(widest, cents[c]);
    if (widest > kMaxBendCents) report_.bend_range_wanted = (widest + 99) / 100;
    // Rounds up to whole semitones, as the driver's range is sent in those: 250 cents become 3,
    // and scaled_bend makes up the difference. A song without bends gets 2.
    bend_range_ = widest == 0 ? 2 : std::clamp((std::min(widest, kMaxBendCents) + 99) / 100, 1, 12);

    for (int d = 0; d < kDrums; ++d) drum_timbres_[d] = drum_timbre(d);
  }

  // ---- Time ------------------------------------------------------------------------------

  // The output keeps the file's ticks unless the player would then tick faster than it needs
  // to or wait longer than its timer can count; a time code file becomes quarter notes of a
  // second (1.001 s at 29.97 frames a second).
  void choose_timing() {
    if (file_.time_code()) {
      const int fps = file_.frames_per_second();
      // A second stands in for the quarter note: 25 frames of 40 ticks give a division of 1000 at
      // a tempo of 1000000 us.
      in_division_ = static_cast<std::uint32_t>((fps == 29 ? 30 : fps) * file_.ticks_per_frame());
      first_tempo_ = fps == 29 ? 1001000 : 1000000;
    } else {
      in_division_ = file_.division;
      first_tempo_ = kDefaultTempo;
      // The tempos are in playing order, so the last of several at tick 0 wins. begin sends it,
      // and event then sends none for tick 0.
      for (const auto& [tick, us] : tempos_)
        if (tick == 0) first_tempo_ = us;
    }
    std::uint32_t fastest = first_tempo_, slowest = first_tempo_;
    for (const auto& [tick, us] : tempos_) {
      fastest = std::min(fastest, us);
      slowest = std::max(slowest, us);
    }
    out_division_ = in_division_;
    const double rate = in_division_ * 1e6 / fastest;
    if (rate > kMaxTickRate) {
      // Fewer ticks to the quarter, a whole share of the file's where one is near.
      const auto k = static_cast<std::uint32_t>(std::ceil(rate / kMaxTickRate));
      out_division_ = std::max<std::uint32_t>(1, in_division_ / k);
      // A whole share keeps the file's beat exact where plain division would round it. A division
      // of 1000 at 400000 us ticks 2500 times a second, so k is 3 and 1000 / 3 would give 333; the
      // search finds that 4 divides 1000 and takes 250. When no share up to 2k fits, the rounded
      // value stays.
      for (std::uint32_t share = k; share <= 2 * k; ++share) {
        if (in_division_ % share == 0) {
          out_division_ = in_division_ / share;
          break;
        }
      }
    }
    // The timer's divisor must fit in 16 bits, and doubling the division halves it without moving
    // a note. At 24 ticks a quarter and 2000000 us it is 2000 * 1194 / 24 = 99500, too large; at
    // 48 ticks it is 49750.
    while ((slowest / 1000) * 1194 / out_division_ > 0xFFFF && out_division_ * 2 <= kMaxDivision)
      out_division_ *= 2;
    out_division_ = std::min(out_division_, kMaxDivision);
    // Tempos so far apart that no division suits both ends: milliseconds, at one tempo.
    if ((fastest / 1000) * 1194 / out_division_ < kFastestDivisor ||
        (slowest / 1000) * 1194 / out_division_ > 0xFFFF) {
      // A division of 1000 at a second a quarter makes one tick a millisecond. The file's tempo
      // changes then live in the ticks that out_tick gives, and the output has the one tempo
      // event.
      milliseconds_ = true;
      out_division_ = 1000;
      first_tempo_ = 1000000;
    }
  }

  // Turns a file tick into an output tick, to the nearest and held at the 32-bit maximum. From
  // 1000 to 250 ticks a quarter, tick 5 becomes 1 and tick 6 becomes 2. The order of events is
  // kept, but neighbours can land on one tick, so a short note may lose its length; release deals
  // with that.
  std::uint32_t out_tick(std::uint32_t tick) const {
    if (milliseconds_) {
      const double ms = std::round(time_.seconds(tick) * 1000);
      return static_cast<std::uint32_t>(std::min(ms, 4294967295.0));
    }
    if (out_division_ == in_division_) return tick;
    const std::uint64_t t = (std::uint64_t{tick} * out_division_ + in_division_ / 2) / in_division_;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(t, 0xFFFFFFFFu));
  }

  // Uses the tempo in force at the moment of the call: 100 ms at 480 ticks a quarter and 500000 us
  // are 96 ticks. At least one tick comes back, so that a drum's note off falls after its note on.
  std::uint32_t ms_ticks(int ms) const {
    const double t = ms * 1000.0 * out_division_ / tempo_;
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(t)));
  }

  // The tempo event for the player, whose divisor is (tempo / 1000) x 1194 / division: the
  // milliseconds that come nearest to the true rate of 1193182 Hz.
  std::string tempo_event(std::uint32_t us) const {
    const double want = us * 1.193182 / out_division_;
    std::uint32_t best = 1;
    double best_error = 1e300;
    const std::uint32_t near = us / 1000;
    // Tries the few whole milliseconds around the tempo and takes the one whose truncated divisor
    // is nearest. For 1000000 us at division 480 the true divisor is 2485.8; 1000 ms gives 2487
    // and 999 ms gives 2485, so 999000 is sent. The cap of 16777 keeps the result within the
    // event's three bytes.
    for (std::uint32_t ms = std::max(2u, near) - 1; ms <= std::min(16777u, near + 2); ++ms) {
      const double error = std::fabs(static_cast<double>(ms * 1194 / out_division_) - want);
      if (error < best_error) {
        best_error = error;
        best = ms;
      }
    }
    return bytes_of({0xFF, 0x51, 0x03}) + be(best * 1000, 3);
  }

  // ---- Timbres ---------------------------------------------------------------------------

  int timbre_id(const TimbreRecord& record) {
    // An id is the record's index in timbres_. Equal records share one, so two programs with the
    // same timbre do not make a voice load it again.
    auto [it, added] = timbre_ids_.emplace(record, static_cast<int>(timbres_.size()));
    if (added) timbres_.push_back(record);
    return it->second;
  }

  // The program's timbre: the maker's when the sheet names one, else the bank's.
  const TimbreRecord& program_timbre(int program, std::string* name = nullptr,
                                     bool* own = nullptr) const {
    const std::size_t p = static_cast<std::size_t>(program);
    const TimbreSheet* sheet = options_.timbres;
    const bool mine = sheet != nullptr && !sheet->programs[p].empty();
    const TimbreSheet& from = mine ? *sheet : gm_bank();
    if (name != nullptr) *name = from.programs[p];
    if (own != nullptr) *own = mine;
    // The sheet must hold each timbre that its programs name, as at throws for a name that is
    // missing.
    return from.timbres.at(from.programs[p]);
  }

  TimbreRecord drum_timbre(int drum) const {
    const std::size_t d = static_cast<std::size_t>(drum);
    const TimbreSheet* sheet = options_.timbres;
    const TimbreSheet& from = sheet != nullptr && !sheet->drums[d].empty() ? *sheet : gm_bank();
    return from.timbres.at(from.drums[d]);
  }

  // ---- Playing ---------------------------------------------------------------------------

  void emit(std::uint32_t tick, std::string bytes) { out_.push_back({tick, std::move(bytes)}); }

  // The voice number takes the channel's place in the status byte: in the output a channel is a
  // voice.
  void emit_off(int voice, std::uint32_t tick, int note) {
    emit(tick, bytes_of({0x80 | voice, note, 0}));
  }

  // Notes of no length end a tick after they start.
  void flush_offs(std::uint32_t tick) {
    for (int v = 0; v < voices_; ++v) {
      Voice& voice = melodic_[v];
      if (voice.off_pending && voice.off_due <= tick) {
        emit_off(v, voice.off_due, voice.note);
        voice.off_pending = false;
        voice.released = voice.off_due;
      }
    }
    for (int d = 0; d < kDrums; ++d) {
      Voice& drum = drums_[d];
      if (drum.off_pending && drum.off_due <= tick) {
        emit_off(kFirstDrumVoice + d, drum.off_due, drum.note);
        drum.off_pending = false;
      }
    }
  }

  // Sets up the driver at time 0, before any event of the song. It also gives tempo_ its first
  // value, which ms_ticks needs from the first drum hit on.
  void begin() {
    emit(0, tempo_event(first_tempo_));
    tempo_ = first_tempo_;
    emit(0, fm_event(2, bytes_of({percussive_ ? 1 : 0})));
    emit(0, fm_event(3, bytes_of({bend_range_})));
    if (percussive_) {
      for (int d = 0; d < kDrums; ++d) {
        const TimbreRecord& t = drum_timbres_[d];
        emit(0, fm_event(1, std::string(1, static_cast<char>(kFirstDrumVoice + d)) +
                                std::string(t.begin(), t.end())));
      }
    }
    // Bends carry over from the song played before.
    for (int v = 0; v < voices_; ++v) {
      emit(0, bytes_of({0xE0 | v, kBendCentre & 0x7F, kBendCentre >> 7}));
      // Recording the centre here lets send_bend stay silent for notes that do not bend.
      melodic_[v].bend = kBendCentre;
    }
  }

  void play() {
    begin();
    for (const SourceEvent& s : events_) {
      const std::uint32_t tick = out_tick(s.tick);
      flush_offs(tick);
      event(s, tick);
    }
    end_ = out_tick(end_tick_);
    flush_offs(end_);
    for (int v = 0; v < voices_; ++v) {
      Voice& voice = melodic_[v];
      // Still owed after the flush means due after the end, as for a note that starts on the last
      // tick: its note off is pulled back to the end. Such a voice is not busy, so it gets one
      // note off and no more.
      if (voice.off_pending) emit_off(v, end_, voice.note);
      if (!voice.busy) continue;
      // A note that the pedal alone holds has had its note off, so it is ended without being
      // reported.
      if (!voice.pedal) ++report_.unended_notes;
      emit_off(v, end_, voice.note);
    }
    for (int d = 0; d < kDrums; ++d)
      if (drums_[d].off_pending) emit_off(kFirstDrumVoice + d, end_, drums_[d].note);
    // When the player starts a pass again it plays the first event after time 0 at once: a
    // marker there keeps the notes of time 0 their length.
    if (end_ > 1) emit(1, bytes_of({0xFF, 0x06, 0x04}) + "loop");
    report_.seconds = time_.seconds(end_tick_);
    report_.percussive = percussive_;
    report_.melodic_voices = voices_;
  }

  void event(const SourceEvent& s, std::uint32_t tick) {
    const smf::Event& e = *s.event;
    if (e.status == smf::kMeta) {
      if (!is_tempo(e)) return;
      if (file_.time_code()) {
        ++report_.time_code_tempos;
        return;
      }
      if (milliseconds_) return;  // counted in the ticks
      tempo_ = tempo_of(e);
      if (s.tick > 0) emit(tick, tempo_event(tempo_));
      return;
    }
    if (e.status == 0xF0 || e.status == 0xF7) {
      ++report_.sysex;
      return;
    }
    const int channel = e.status & 0x0F;
    Channel& ch = channels_[channel];
    const bool drums = percussive_ && channel == kDrumChannel;
    switch (e.status & 0xF0) {
      case 0x80:
        // A drum's length comes from its key's hold time, so its note offs mean nothing.
        if (!drums) key_up(channel, e.data1, tick, &s);
        return;
      case 0x90:
        if (e.data2 == 0) {
          if (!drums) key_up(channel, e.data1, tick, &s);
        } else if (drums) {
          drum_hit(e.data1, e.data2, tick);
        } else if (channel == kDrumChannel) {
          ++report_.drum_notes_dropped;
        } else {
          key_down(channel, e.data1, e.data2, s, tick);
        }
        return;
      case 0xA0:
        ++report_.key_pressure;
        return;
      case 0xD0:
        ++report_.channel_pressure;
        return;
      case 0xC0:
        if (drums) {
          report_.drum_programs += e.data1 != 0;
        } else {
          ch.program = e.data1;
        }
        return;
      case 0xE0:
        if (channel == kDrumChannel) {
          ++report_.drum_bends;
          return;
        }
        // Two 7-bit halves, the high one second: bytes 0x00 and 0x40 make 0x2000, the centre.
        ch.bend = e.data2 << 7 | e.data1;
        for (int v = 0; v < voices_; ++v)
          if (melodic_[v].busy && melodic_[v].channel == channel) send_bend(v, tick);
        return;
      case 0xB0:
        controller(channel, e.data1, e.data2, tick);
        return;
      default:
        return;
    }
  }

  // Applies a controller to its channel and to the notes the channel still holds. For channel 10,
  // volume and expression count from the next hit, since no melodic voice belongs to it. A new
  // bend range sends nothing itself; it shows at the channel's next bend or note.
  void controller(int channel, int number, int value, std::uint32_t tick) {
    Channel& ch = channels_[channel];
    switch (number) {
      case 7:
      case 11:
        (number == 7 ? ch.volume : ch.expression) = value;
        for (int v = 0; v < voices_; ++v)
          if (melodic_[v].busy && melodic_[v].channel == channel) send_volume(v, tick);
        return;
      case 64:
        if (value >= 64) {
          ch.pedal = true;
        } else if (ch.pedal) {
          ch.pedal = false;
          // Ends the notes whose keys are already up; those with the key still down sound on until
          // their own note off.
          for (int v = 0; v < voices_; ++v)
            if (melodic_[v].busy && melodic_[v].pedal && melodic_[v].channel == channel)
              release(v, tick);
          for (int k = 0; k < 128; ++k) held(channel, k, false);
        }
        return;
      // Ends the notes whether key or pedal holds them, and forgets the keys so that later note
      // offs do nothing. The pedal itself stays as it was.
      case 120:  // all sound off
        for (int v = 0; v < voices_; ++v)
          if (melodic_[v].busy && melodic_[v].channel == channel) release(v, tick);
        for (int k = 0; k < 128; ++k) {
          down(channel, k, false);
          held(channel, k, false);
        }
        return;
      case 121:  // reset all controllers; the volume stays
        ch.expression = 127;
        ch.bend = kBendCentre;
        ch.parameters.reset();
        for (int v = 0; v < voices_; ++v) {
          if (!melodic_[v].busy || melodic_[v].channel != channel) continue;
          send_volume(v, tick);
          send_bend(v, tick);
        }
        // Lifts the pedal by the same path as a pedal message, so that the notes it held are
        // released.
        controller(channel, 64, 0, tick);
        return;
      case 123:  // all notes off, and the mode changes that imply it
      case 124:
      case 125:
      case 126:
      case 127:
        // Goes through key_up so that a pedal that is down still holds the notes. There is no note
        // off event behind this, hence the null pointer.
        for (int k = 0; k < 128; ++k)
          if (down_[channel][k]) key_up(channel, k, tick, nullptr);
        return;
      default:
        break;
    }
    switch (ch.parameters.apply(number, value)) {
      case Parameters::Use::none:
        ++report_.ignored_controllers[number];
        break;
      case Parameters::Use::ignored:
        ++report_.ignored_parameter_data;
        break;
      default:
        break;
    }
  }

  // Notes that sound, whether or not a voice plays them, for the report's "at once": their
  // keys are down, or the pedal holds them.
  void down(int channel, int key, bool on) { sounding(down_[channel][key], on, channel, key); }
  void held(int channel, int key, bool on) { sounding(held_[channel][key], on, channel, key); }
  // Here flag is one of the two entries read for before and after, so before must be taken ahead
  // of the assignment. The count moves when a key starts or stops sounding by either cause:
  // letting go a key under the pedal takes one off and adds it back, and striking a key that
  // already sounds changes nothing.
  void sounding(bool& flag, bool on, int channel, int key) {
    const bool before = down_[channel][key] || held_[channel][key];
    flag = on;
    const bool after = down_[channel][key] || held_[channel][key];
    at_once_ += static_cast<int>(after) - static_cast<int>(before);
    report_.most_at_once = std::max(report_.most_at_once, at_once_);
  }

  // Fits a channel's own range into the driver's single one. With the driver at 12 semitones and
  // the channel at 2, a wheel fully up (0x3FFF) gives 8192 + 8191 * 200 / 1200 = 9557.
  int scaled_bend(const Channel& ch) const {
    const int cents = std::min(ch.parameters.bend_cents, kMaxBendCents);
    const long bend =
        kBendCentre + static_cast<long>(ch.bend - kBendCentre) * cents / (bend_range_ * 100);
    return static_cast<int>(std::clamp<long>(bend, 0, kMaxBend));
  }

  // The driver keeps 9 bits of a bend: nothing is sent that it would not hear.
  void send_bend(int v, std::uint32_t tick) {
    Voice& voice = melodic_[v];
    const int bend = scaled_bend(channels_[voice.channel]);
    // Dropping five of the 14 bits leaves nine, so bends from 0x2000 to 0x201F count as equal. The
    // comparison is with the last bend sent, not the last one asked for, so a slow slide is still
    // sent once it has moved a full step.
    if (voice.bend >= 0 && (voice.bend - kBendCentre) >> 5 == (bend - kBendCentre) >> 5) return;
    emit(tick, bytes_of({0xE0 | v, bend & 0x7F, bend >> 7}));
    voice.bend = bend;
  }

  // A volume change while a note sounds: the player takes key pressure as the voice's volume.
  void send_volume(int v, std::uint32_t tick) {
    Voice& voice = melodic_[v];
    const Channel& ch = channels_[voice.channel];
    const int volume = driver_volume(voice.velocity, ch.volume, ch.expression);
    if (volume == voice.volume) return;
    emit(tick, bytes_of({0xA0 | v, voice.note, volume}));
    voice.volume = volume;
  }

  // Looks for the key as the file gives it, not the note as it plays, because two keys an octave
  // apart may have been moved to one note. It gives -1 for a key that is still down but whose
  // voice was cut for another note.
  int find_voice(int channel, int key) const {
    for (int v = 0; v < voices_; ++v)
      if (melodic_[v].busy && melodic_[v].channel == channel && melodic_[v].key == key) return v;
    return -1;
  }

  // A free voice, one that holds the timbre first, then the one silent longest.
  int free_voice(int timbre) const {
    int best = -1;
    for (int v = 0; v < voices_; ++v) {
      const Voice& voice = melodic_[v];
      if (voice.busy) continue;
      if (best < 0) {
        best = v;
        continue;
      }
      const Voice& b = melodic_[best];
      const bool same = voice.timbre == timbre, best_same = b.timbre == timbre;
      // The timbre decides first and the time of silence breaks ties, so a voice that is ready
      // spares the bytes of a timbre event. A voice not yet used has released at 0 and counts as
      // silent longest.
      if (same != best_same ? same : voice.released < b.released) best = v;
    }
    return best;
  }

  // With every voice busy: the oldest note held by the pedal alone, else the oldest note that
  // is neither the highest nor the lowest sounding.
  int voice_to_cut() const {
    int highest = 0, lowest = 0;
    for (int v = 1; v < voices_; ++v) {
      if (melodic_[v].note > melodic_[highest].note) highest = v;
      if (melodic_[v].note < melodic_[lowest].note) lowest = v;
    }
    int best = -1;
    // Pass 0 considers the notes held by the pedal, pass 1 the inner notes, pass 2 whatever is
    // left. With six or nine voices pass 1 finds one, as it bars two at most. Age goes by order
    // and not by tick, since the notes of a chord share a tick.
    for (int pass = 0; pass < 3 && best < 0; ++pass) {
      for (int v = 0; v < voices_; ++v) {
        const Voice& voice = melodic_[v];
        if (pass == 0 && !voice.pedal) continue;
        if (pass == 1 && voices_ > 2 && (v == highest || v == lowest)) continue;
        if (best < 0 || voice.order < melodic_[best].order) best = v;
      }
    }
    return best;
  }

  // Starts a note in a fixed sequence: end what the voice still plays, load the timbre if it
  // differs, set the bend, then send the note on. Messages of one tick keep this sequence in the
  // file.
  void key_down(int channel, int key, int velocity, const SourceEvent& s, std::uint32_t tick) {
    Channel& ch = channels_[channel];
    // Moves by octaves, so the pitch class is kept: key 5 plays as 17, and key 120 passes 108 to
    // reach 96.
    int note = key;
    while (note < kLowestNote) note += 12;
    while (note > kHighestNote) note -= 12;
    report_.notes_moved += note != key;

    std::string timbre_name;
    bool own = false;
    const int timbre = timbre_id(program_timbre(ch.program, &timbre_name, &own));
    note_program(channel, ch.program, timbre_name, own);
    // Setting down before clearing held keeps a key that the pedal was holding at one sounding
    // note while it is struck again.
    down(channel, key, true);
    held(channel, key, false);

    int v = find_voice(channel, key);  // the key struck again
    if (v >= 0) {
      emit_off(v, tick, melodic_[v].note);
    } else {
      v = free_voice(timbre);
      if (v < 0) {
        v = voice_to_cut();
        if (report_.notes_cut++ == 0) report_.first_cut = time_.moment(s.tick);
        // The cut key stays marked as down, so its own note off, when it comes, finds no voice and
        // does nothing.
        emit_off(v, tick, melodic_[v].note);
      }
    }
    Voice& voice = melodic_[v];
    // The last note here had no length and its note off is still to come. Left pending, it would
    // later end the new note.
    if (voice.off_pending) {
      emit_off(v, tick, voice.note);
      voice.off_pending = false;
    }
    if (voice.timbre != timbre) {
      const TimbreRecord& record = timbres_[static_cast<std::size_t>(timbre)];
      emit(tick, fm_event(1, std::string(1, static_cast<char>(v)) +
                                 std::string(record.begin(), record.end())));
      voice.timbre = timbre;
    }
    voice.busy = true;
    voice.pedal = false;
    voice.channel = channel;
    voice.key = key;
    voice.note = note;
    voice.velocity = velocity;
    voice.start = tick;
    voice.order = ++order_;
    // send_bend looks up the bend through the voice's channel, which must therefore be set by now.
    send_bend(v, tick);
    voice.volume = driver_volume(velocity, ch.volume, ch.expression);
    emit(tick, bytes_of({0x90 | v, note, voice.volume}));
    ++report_.notes;

    // Its note off came first at this tick, as note offs do, but follows it in the track: a
    // note of no length.
    StrayOff& stray = stray_offs_[channel][key];
    // Take a track with note on and then note off of one key at tick 480. The sort puts the note
    // off first; key_up finds the key up and remembers it, and its larger index here shows that it
    // ends this note. A note off with a smaller index closed something earlier and is dropped.
    if (stray.set && stray.tick == s.tick && stray.track == s.track && stray.index > s.index)
      key_up(channel, key, tick, nullptr);
    stray.set = false;
  }

  // A note off whose key is not down: it may end a note that begins at the same tick.
  struct StrayOff {
    bool set = false;
    std::uint32_t tick = 0;
    int track = 0;
    std::size_t index = 0;
  };

  void key_up(int channel, int key, std::uint32_t tick, const SourceEvent* s) {
    const bool pedal = channels_[channel].pedal;
    // Remembers the note off for a key_down at the same tick. The entry keeps file ticks, because
    // two different file ticks can become one in the output.
    if (!down_[channel][key]) {
      if (s != nullptr) stray_offs_[channel][key] = {true, s->tick, s->track, s->index};
      return;
    }
    down(channel, key, false);
    // Under the pedal the key passes from down to held, and its voice stays busy until the pedal
    // lifts.
    held(channel, key, pedal);
    const int v = find_voice(channel, key);
    if (v < 0 || melodic_[v].pedal) return;
    if (pedal) {
      melodic_[v].pedal = true;
      return;
    }
    release(v, tick);
  }

  // Frees the voice and ends its note. When the note off falls on the tick of the note on, it is
  // put off by one: a note at tick 480 ends at 481, and until then the voice is free but owes it.
  void release(int v, std::uint32_t tick) {
    Voice& voice = melodic_[v];
    voice.busy = false;
    voice.pedal = false;
    if (tick > voice.start) {
      emit_off(v, tick, voice.note);
      voice.released = tick;
    } else {
      voice.off_pending = true;
      voice.off_due = voice.start + 1;
    }
  }

  void drum_hit(int key, int velocity, std::uint32_t tick) {
    const GmDrumKey* k = gm_drum_key(key);
    if (k == nullptr || k->drum < 0) {
      ++report_.unmapped_drum_keys[key];
      return;
    }
    Voice& drum = drums_[k->drum];
    const int voice = kFirstDrumVoice + k->drum;
    // One drum cannot sound twice at once, so the first hit of a tick stands, with its velocity.
    // Testing busy as well keeps a first hit at tick 0 from matching the initial start of 0.
    if (drum.busy && drum.start == tick) {
      ++report_.drum_hits_merged;
      return;
    }
    // A drum sounds again only from a key that went up: end its last hit here.
    if (drum.off_pending) {
      emit_off(voice, tick, drum.note);
      drum.off_pending = false;
    }
    const Channel& ch = channels_[kDrumChannel];
    drum.busy = true;
    drum.start = tick;
    // A table note of 0 means that no tuning is given, and the key's own number is sent.
    drum.note = k->note != 0 ? k->note : key;
    emit(tick,
         bytes_of({0x90 | voice, drum.note, driver_volume(velocity, ch.volume, ch.expression)}));
    drum.off_pending = true;
    drum.off_due = tick + ms_ticks(k->hold_ms);
    ++report_.drum_hits;
  }

  // Called from key_down, so a program that is selected but plays no note is not listed. The list
  // follows the order of first use.
  void note_program(int channel, int program, const std::string& timbre, bool own) {
    for (const MidiReport::ProgramUse& p : report_.programs)
      if (p.channel == channel && p.program == program) return;
    report_.programs.push_back({channel, program, timbre, own});
  }

  // ---- The file --------------------------------------------------------------------------

  std::string write() {
    // The sort must be stable: at one tick a voice's note off, timbre, bend and note on have to
    // stay as they were emitted.
    std::stable_sort(out_.begin(), out_.end(),
                     [](const OutEvent& a, const OutEvent& b) { return a.tick < b.tick; });
    std::string body;
    std::uint32_t last = 0;
    int running = 0;
    // Waits longer than the player's timer counts are broken by empty text events.
    auto wait_until = [&](std::uint32_t tick) {
      // A gap of 70000 becomes a wait of 65535 with an empty text event, then one of 4465. The
      // subtraction is unsigned and relies on ticks that do not go back.
      while (tick - last > kMaxGap) {
        last += kMaxGap;
        body += vlq(kMaxGap) + bytes_of({0xFF, 0x01, 0x00});
        running = 0;
      }
      body += vlq(tick - last);
      last = tick;
    };
    for (const OutEvent& e : out_) {
      wait_until(e.tick);
      // The cast keeps a status such as 0x90 from turning negative where char is signed, which
      // would upset both comparisons below.
      const int status = static_cast<std::uint8_t>(e.bytes[0]);
      // Running status for the channel messages; meta events end it, as the player reads them.
      if (status < 0xF0 && status == running) {
        body.append(e.bytes, 1);
      } else {
        body += e.bytes;
        running = status < 0xF0 ? status : 0;
      }
    }
    // Stretches the track to the song's end, so that silence after the last note is kept; the
    // maximum stops the unsigned gap from wrapping round.
    wait_until(std::max(end_, last));
    body += bytes_of({0xFF, 0x2F, 0x00});
    // The header is six bytes long and announces format 0 with one track. The track's length can
    // go in front because the body is complete.
    return "MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(out_division_, 2) + "MTrk" +
           be(static_cast<std::uint32_t>(body.size()), 4) + body;
  }

  std::string name_;
  const MidiOptions& options_;
  MidiReport& report_;
  smf::File file_;
  std::vector<SourceEvent> events_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos_;  // file tick, us a quarter
  std::vector<std::pair<std::uint32_t, std::uint32_t>> meters_;
  // In ticks of the file; end_ is the same moment in ticks of the output.
  std::uint32_t end_tick_ = 0;
  bool drum_notes_ = false;
  bool percussive_ = false;
  int voices_ = kVoicesAlone;
  int bend_range_ = 2;
  std::uint32_t in_division_ = 96;
  std::uint32_t out_division_ = 96;
  std::uint32_t first_tempo_ = kDefaultTempo;
  bool milliseconds_ = false;
  std::uint32_t tempo_ = kDefaultTempo;
  std::uint32_t end_ = 0;
  std::array<TimbreRecord, kDrums> drum_timbres_{};
  std::map<TimbreRecord, int> timbre_ids_;
  std::vector<TimbreRecord> timbres_;  // by id
  Channel channels_[kChannels];
  // In percussive mode just the first voices_ entries are in use.
  Voice melodic_[kVoicesAlone];
  Voice drums_[kDrums];
  // Follows the keys and not the voices: a key whose note was cut still counts, which is what
  // makes most_at_once the number of notes the song asked for.
  bool down_[kChannels][128] = {};
  bool held_[kChannels][128] = {};
  StrayOff stray_offs_[kChannels][128];
  int at_once_ = 0;
  std::uint64_t order_ = 0;
  // Refers to members of this object, so a copied importer would read its times from the one it
  // was copied from.
  const TimeMap time_{file_, tempos_, meters_};
  std::vector<OutEvent> out_;
};

}  // namespace

// Names the controllers that can be counted as ignored. Those the importer acts on, such as 7, 11
// and 64, and the parameter controllers do not get into that count and need no entry.
const char* controller_name(int number) {
  switch (number) {
    case 0:
      return "bank select";
    case 1:
      return "modulation";
    case 2:
      return "breath";
    case 4:
      return "foot pedal";
    case 5:
      return "portamento time";
    case 8:
      return "balance";
    case 10:
      return "pan";
    case 12:
      return "effect 1";
    case 13:
      return "effect 2";
    case 32:
      return "bank select, low byte";
    case 65:
      return "portamento";
    case 66:
      return "sostenuto pedal";
    case 67:
      return "soft pedal";
    case 68:
      return "legato";
    case 69:
      return "hold 2";
    case 70:
      return "sound variation";
    case 71:
      return "resonance";
    case 72:
      return "release time";
    case 73:
      return "attack time";
    case 74:
      return "brightness";
    case 75:
      return "decay time";
    case 76:
      return "vibrato rate";
    case 77:
      return "vibrato depth";
    case 78:
      return "vibrato delay";
    case 84:
      return "portamento control";
    case 91:
      return "reverb";
    case 92:
      return "tremolo";
    case 93:
      return "chorus";
    case 94:
      return "detune";
    case 95:
      return "phaser";
    case 122:
      return "local control";
    default:
      return "";
  }
}

std::string MidiReport::summary(const std::string& name) const {
  std::string s = name + ": " + std::to_string(notes) + " notes";
  if (percussive) s += " and " + std::to_string(drum_hits) + " drum hits";
  s += " in " + clock_text(seconds) + ", " +
       (percussive ? "percussive mode (6 melodic voices and the drums)"
                   : "melodic mode (9 voices)") +
       ", " + std::to_string(bytes) + " bytes\n";
  for (const ProgramUse& p : programs)
    s += "  channel " + std::to_string(p.channel + 1) + ", program " +
         std::to_string(p.program + 1) + " (" + kGmProgramNames[p.program] + "): " + p.timbre +
         (p.own ? " (yours)" : "") + "\n";
  // Remembers the length before the first loss is listed; if it is unchanged at the end, nothing
  // was dropped. A new kind of line therefore belongs between here and that test.
  const std::size_t plain = s.size();
  auto line = [&](const char* kind, const std::string& what) {
    s += std::string("  ") + kind + ": " + what + "\n";
  };
  auto times = [](int n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  if (notes_cut > 0)
    line("dropped", times(notes_cut, "note", "notes") + " cut short to free a voice: up to " +
                        std::to_string(most_at_once) + " notes sounded at once, and " +
                        std::to_string(melodic_voices) + " voices play them (the first at " +
                        moment_text(first_cut) + ")");
  for (const auto& [key, hits] : unmapped_drum_keys) {
    // A key can have an entry and a name but no drum, or no entry at all, in which case the number
    // stands alone.
    const GmDrumKey* k = gm_drum_key(key);
    line("dropped", times(hits, "hit", "hits") + " of drum key " + std::to_string(key) +
                        (k != nullptr ? std::string(" (") + k->name + ")" : std::string()) +
                        ", which no drum plays");
  }
  if (drum_hits_merged > 0)
    line("dropped", times(drum_hits_merged, "drum hit", "drum hits") +
                        " on a drum already struck at that moment");
  if (drum_notes_dropped > 0)
    line("dropped", times(drum_notes_dropped, "note", "notes") +
                        " of channel 10, the drums, which the melodic mode does not play");
  if (!ignored_controllers.empty()) {
    std::string list;
    for (const auto& [number, count] : ignored_controllers) {
      const std::string label = controller_name(number);
      list += (list.empty() ? "" : ", ") + std::to_string(number) +
              (label.empty() ? "" : " " + label) + " (" + times(count, "time", "times") + ")";
    }
    line("ignored", "controllers " + list);
  }
  if (ignored_parameter_data > 0)
    line("ignored", times(ignored_parameter_data, "data entry", "data entries") +
                        " for parameters other than the bend range");
  if (key_pressure > 0)
    line("ignored", times(key_pressure, "key pressure message", "key pressure messages"));
  if (channel_pressure > 0)
    line("ignored",
         times(channel_pressure, "channel pressure message", "channel pressure messages"));
  if (drum_bends > 0)
    line("ignored", times(drum_bends, "pitch bend", "pitch bends") + " of the drums");
  if (drum_programs > 0)
    line("ignored", times(drum_programs, "program change", "program changes") +
                        " of the drums: one kit plays");
  if (sysex > 0)
    line("ignored", times(sysex, "system-exclusive message", "system-exclusive messages"));
  if (time_code_tempos > 0)
    line("ignored", times(time_code_tempos, "tempo event", "tempo events") +
                        ": the file counts its time in frames");
  if (bend_range_wanted > 0)
    line("changed", "a bend range of " + std::to_string(bend_range_wanted) +
                        " semitones held to the driver's 12");
  if (notes_moved > 0)
    line("changed",
         times(notes_moved, "note", "notes") + " outside C0 to B7 moved by octaves into it");
  if (unended_notes > 0)
    line("changed",
         times(unended_notes, "note", "notes") + " still down at the end of the song, ended there");
  if (s.size() == plain) s += "  nothing dropped\n";
  return s;
}

bool compile_midi(const std::string& smf, const std::string& name, const MidiOptions& options,
                  std::string& mdi, MidiReport& report, std::string& error) {
  // A new importer for each call, as it carries the state of one song.
  return Importer(name, options, report).run(smf, mdi, error);
}

}  // namespace tools
