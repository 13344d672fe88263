// render-mdi SONG.mdi OUT.wav [SECONDS]: plays a music file through the library's player on the
// virtual machine and writes what its FM chip sounds like, so a musician can hear a file without
// playing the game. Loops are heard as the game plays them.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

constexpr const char* kUsage =
    "usage: render-mdi SONG.mdi OUT.wav [SECONDS]\n"
    "Plays a music file through the game's player on a virtual PC for SECONDS of its time\n"
    "(default 60, at most 3600), loops included, and writes what its FM chip sounds like as a\n"
    "16-bit mono WAV at 49716 Hz.\n";

bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  std::uint8_t header[pc::kWavHeaderBytes];
  pc::wav_header(header, samples.size());
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  for (std::int16_t s : samples) {
    const auto u = static_cast<std::uint16_t>(s);
    const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    out.write(bytes, 2);
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("render-mdi %s\n", RIDDLE_CASTLE_VERSION);
      return 0;
    }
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
  if (!(seconds > 0) || seconds > 3600) {
    std::fprintf(stderr, "render-mdi: SECONDS must be above 0 and at most 3600\n");
    return 2;
  }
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
  machine.advance(pc::MachineTime::from_us(static_cast<std::uint64_t>(seconds * 1e6)));
  tessera::close_midi();
  machine.advance(pc::MachineTime::from_ms(500));  // the release tails
  machine.sync_audio();
  if (!write_wav(argv[2], host.samples())) {
    std::fprintf(stderr, "render-mdi: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %.1f s, %zu samples at %u Hz\n", argv[2],
              static_cast<double>(host.samples().size()) / pc::kFmSampleRate, host.samples().size(),
              pc::kFmSampleRate);
  return 0;
}
