// Compiles a text score or a Standard MIDI File into a music file for the library's player.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "riddle_castle_version.h"
#include "tools/core/host_files.h"
#include "tools/music/gm_bank.h"
#include "tools/music/midi_import.h"
#include "tools/music/score.h"
#include "tools/music/smf.h"

namespace {

constexpr const char* kUsage =
    "usage: make-music [OPTIONS] INPUT OUT.mdi\n"
    "(installed as tessera-music, make-music a link to it)\n"
    "Compiles INPUT into a music file (.mdi) that the library's player plays. INPUT is a text\n"
    "score, or a Standard MIDI File (format 0 or 1, from any sequencer or notation program),\n"
    "told apart by the \"MThd\" that a MIDI file begins with. A MIDI file's programs play the\n"
    "FM timbres of our General MIDI bank and its channel 10 the drums; what the FM driver cannot\n"
    "play is dropped, and a summary on standard error says what was.\n"
    "\n"
    "Options:\n"
    "  --timbres SHEET  (MIDI) a timbre sheet in the score syntax: its program and drum\n"
    "                   statements give timbres of your own in place of the bank's\n"
    "  --mode MODE      (MIDI) melodic: nine voices and no drums; percussive: six voices and\n"
    "                   the drums; auto (the default): percussive when channel 10 plays\n"
    "  --bank           print the bank as a timbre sheet, to start your own from, and exit\n"
    "  --quiet          no summary\n"
    "  --help           this help\n"
    "  --version        the version\n"
    "\n"
    "docs/score-format.md describes scores, timbre sheets and the bank. To listen to the\n"
    "result as the game plays it: tessera-render-mdi OUT.mdi OUT.wav\n";

// Returns 2, the exit status of a wrong command line, so that main can return the call itself; a
// file that cannot be read, compiled or written exits with 1.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "make-music: %s (see --help)\n", what.c_str());
  return 2;
}

}  // namespace

// Reads the whole command line before it touches a file. The options --help, --version and --bank
// act as soon as they are met, so whatever follows them is not checked.
int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string sheet_path, mode = "auto";
  bool quiet = false, options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An empty argument or a lone "-" is shorter than two characters and so counts as a file name;
    // after "--" so does one that begins with a dash.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      print_version(argv[0]);
      return 0;
    } else if (arg == "--bank") {
      std::fputs(tools::gm_bank_source(), stdout);
      return 0;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--timbres" || arg == "--mode") {
      // The next argument is the value whatever it looks like: "--mode --quiet" takes "--quiet" as
      // the mode, which the check below refuses. When an option is repeated, the last value
      // stands.
      if (i + 1 == argc) return usage_error(std::string(arg) + " needs a value");
      (arg == "--timbres" ? sheet_path : mode) = argv[++i];
      if (arg == "--mode" && mode != "auto" && mode != "melodic" && mode != "percussive")
        return usage_error("--mode is melodic, percussive or auto, not '" + mode + "'");
    } else {
      return usage_error("unknown option " + std::string(arg));
    }
  }
  if (files.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string source, mdi, error;
  if (!tools::read_whole_file(files[0], source, error)) {
    std::fprintf(stderr, "make-music: %s\n", error.c_str());
    return 1;
  }
  const bool midi = tools::smf::looks_like_smf(source);
  // An explicit "--mode auto" cannot be told from the default and passes with a score too.
  if (!midi && (!sheet_path.empty() || mode != "auto"))
    return usage_error("--timbres and --mode are for MIDI files, and " + files[0] + " is a score");
  if (midi) {
    // The sheet is declared out here, not in the block that reads it, because options.timbres
    // keeps a pointer to it that must stay valid until compile_midi returns.
    tools::TimbreSheet sheet;
    tools::MidiOptions options;
    options.mode = mode == "melodic"      ? tools::MidiOptions::Mode::melodic
                   : mode == "percussive" ? tools::MidiOptions::Mode::percussive
                                          : tools::MidiOptions::Mode::automatic;
    if (!sheet_path.empty()) {
      std::string text;
      // The bank is handed to the reader with the maker's sheet. The || stops at the first
      // failure, so error holds the message of the step that failed.
      if (!tools::read_whole_file(sheet_path, text, error) ||
          !tools::read_timbre_sheet(text, sheet_path, &tools::gm_bank(), sheet, error)) {
        std::fprintf(stderr, "make-music: %s\n", error.c_str());
        return 1;
      }
      options.timbres = &sheet;
    }
    tools::MidiReport report;
    if (!tools::compile_midi(source, files[0], options, mdi, report, error)) {
      std::fprintf(stderr, "make-music: %s\n", error.c_str());
      return 1;
    }
    if (!quiet) std::fputs(report.summary(files[0]).c_str(), stderr);
  } else if (!tools::compile_score(source, files[0], mdi, error)) {
    std::fprintf(stderr, "make-music: %s\n", error.c_str());
    return 1;
  }
  // Nothing is written until the compiler has succeeded, so input that fails to compile leaves an
  // earlier output file as it was.
  if (!tools::write_whole_file(files[1], mdi.data(), mdi.size(), error)) {
    std::fprintf(stderr, "make-music: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
