// render-mdi SONG.mdi OUT.wav [SECONDS]: plays a music file through the library's player on the
// virtual machine and writes what its FM chip sounds like, so a musician can hear a file without
// playing the game. Loops are heard as the game plays them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/wav.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/midi.h"
#include "platform/fm_synth.h"
#include "platform/machine.h"
#include "riddle_castle_version.h"

namespace {

// The 60 and 3600 are repeated as numbers in main, and main prints the rate from
// pc::kFmSampleRate, so a change to one of them has to reach this text too.
constexpr const char* kUsage =
    "usage: render-mdi SONG.mdi OUT.wav [SECONDS]\n"
    "(installed as tessera-render-mdi, render-mdi a link to it)\n"
    "Plays a music file through the game's player on a virtual PC for SECONDS of its time\n"
    "(default 60, at most 3600), loops included, and writes what its FM chip sounds like as a\n"
    "16-bit mono WAV at 49716 Hz. Exit status 1 when SONG.mdi cannot be read or is not a\n"
    "music file, or OUT.wav cannot be written; 2 after bad arguments.\n";

// Takes the finished samples because the header, which goes out first, is built from their count.
bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  std::uint8_t header[pc::kWavHeaderBytes];
  pc::wav_header(header, samples.size());
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  for (std::int16_t s : samples) {
    // WAV wants the low byte first, whatever the processor's own order. As unsigned, -2 becomes
    // 0xFFFE and goes out as FE FF.
    const auto u = static_cast<std::uint16_t>(s);
    const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    out.write(bytes, 2);
  }
  return static_cast<bool>(out);
}

// count may be at most 4, or the first bytes are shifted out. 00 00 01 E0 gives 480.
std::uint32_t big_endian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// Why `path` is not a song the player can play, or empty when it is one: a file that begins
// with a MIDI header of at least one track, a division, and a track chunk where it says.
std::string why_not_a_song(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, so the check for a
  // regular file gets its turn; O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot open it: ") + std::strerror(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    close(fd);
    return directory ? "cannot open it: it is a directory" : "cannot open it: not a regular file";
  }
  // Eight bytes of chunk head, then the six of the header: its length is at offset 4, the track
  // count at 10, the division at 12.
  std::uint8_t head[14] = {};
  const ssize_t got = pread(fd, head, sizeof head, 0);
  std::string why;
  if (got < 0) {
    why = std::string("cannot read it: ") + std::strerror(errno);
  } else if (got < static_cast<ssize_t>(sizeof head) || std::memcmp(head, "MThd", 4) != 0 ||
             big_endian(head + 4, 4) < 6) {
    why = "not a music file (no MIDI header, MThd)";
  } else if (big_endian(head + 10, 2) == 0 || big_endian(head + 12, 2) == 0) {
    why = "not a music file (a MIDI header without tracks or without a division)";
  } else {
    std::uint8_t track[4] = {};
    // The length does not count the eight bytes up to its own end: 6 puts the track at 14, 10 at
    // 18. Past the end of the file pread returns 0, which counts as no track.
    const off_t at = 8 + static_cast<off_t>(big_endian(head + 4, 4));
    if (pread(fd, track, sizeof track, at) != static_cast<ssize_t>(sizeof track) ||
        std::memcmp(track, "MTrk", 4) != 0) {
      why = "not a music file (no track, MTrk, after the MIDI header)";
    }
  }
  close(fd);
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  // Options are looked for before the arguments are counted, so --help works alone or after other
  // words. The first option found decides.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      print_version(argv[0]);
      return 0;
    }
    // A minus before a digit or a point is no option: -5 passes on to the range check and gets the
    // message about SECONDS.
    const bool number =
        arg.size() > 1 && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
    if (arg.size() > 1 && arg[0] == '-' && !number) {
      std::fprintf(stderr, "render-mdi: unknown option %s (see --help)\n", argv[i]);
      return 2;
    }
  }
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const double seconds = argc == 4 ? std::atof(argv[3]) : 60.0;
  // atof gives 0 for text that is no number, which is refused here. Written as a negation, the
  // test also refuses NaN.
  if (!(seconds > 0) || seconds > 3600) {
    std::fprintf(stderr, "render-mdi: SECONDS must be above 0 and at most 3600\n");
    return 2;
  }
  // Done before any machine is set up, and with a fuller reason than the result codes of play_midi
  // below can give.
  if (const std::string why = why_not_a_song(argv[1]); !why.empty()) {
    std::fprintf(stderr, "render-mdi: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  // Declared before the machine that is built on it, so it is destroyed after it.
  pc::VirtualHost host(pc::VirtualHost::Options{.audio = true});
  pc::Machine machine(host);
  tessera::init_midi();
  const std::uint8_t result = tessera::play_midi(argv[1]);
  if (result != 0) {
    std::fprintf(stderr, "render-mdi: %s: %s\n", argv[1],
                 result == 2   ? "cannot open"
                 : result == 3 ? "no memory"
                               : "no timer");
    return 1;
  }
  // Machine time, not the time the user waits: 2.5 becomes 2500000 microseconds. The limit of 3600
  // gives 3.6e9, which needs the 64-bit type.
  machine.advance(pc::MachineTime::from_us(static_cast<std::uint64_t>(seconds * 1e6)));
  // Closed before the last half second is run, so SECONDS covers the playing alone.
  tessera::close_midi();
  machine.advance(pc::MachineTime::from_ms(500));  // the release tails
  machine.sync_audio();
  if (!write_wav(argv[2], host.samples())) {
    std::fprintf(stderr, "render-mdi: cannot write %s\n", argv[2]);
    return 1;
  }
  // The length printed comes from the samples written, not from SECONDS: 99432 of them are 2.0 s.
  std::printf("%s: %.1f s, %zu samples at %u Hz\n", argv[2],
              static_cast<double>(host.samples().size()) / pc::kFmSampleRate, host.samples().size(),
              pc::kFmSampleRate);
  return 0;
}
