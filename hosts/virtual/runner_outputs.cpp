/*
 * Opens the runner's files, feeds them while the program plays and completes them at the end.
 * open_outputs comes first, connect_outputs then points the host's sinks at the same
 * RunnerOutputs, and finish_outputs runs last, so that object has to outlive the use of the sinks.
 * Write errors are kept in each RunnerFile until it is closed, while a failed shot is told at
 * once. Relative output paths are resolved or opened before the chdir to the data directory, which
 * would change their meaning.
 */
#include "hosts/virtual/runner_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hosts/shared/wav.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/machine.h"
#if RC_RUNNER_PNG_SHOTS
#include "hosts/shared/png_write.h"
#endif

namespace pc {

namespace {

// The shots go through libpng where the build has it (RC_RUNNER_PNG_SHOTS).
#if RC_RUNNER_PNG_SHOTS
bool write_shot(const std::string& path, int width, int height, const std::uint8_t* rgb,
                std::string& error) {
  return write_png(path, width, height, PngFormat::rgb, rgb, error);
}
#else
bool write_shot(const std::string& path, int, int, const std::uint8_t*, std::string& error) {
  error = path + ": this build of the runner writes no PNG";
  return false;
}
#endif

// Needs the macro defined as 0 or 1: left undefined, it would pass the #if above but not compile
// here.
constexpr bool kTakesShots = RC_RUNNER_PNG_SHOTS;

}  // namespace

void RunnerFile::write(const void* data, std::size_t size) {
  if (std::fwrite(data, 1, size, file.get()) != size) failed();
}

void RunnerFile::failed() {
  // EIO stands in when errno is 0, because an error of 0 means that nothing failed.
  if (error == 0) error = errno != 0 ? errno : EIO;
}

bool RunnerFile::close() {
  if (!file) return true;
  // Buffered data is flushed here, so a full disk may show only now. release() gives up ownership,
  // so that Closer does not close the file again.
  if (std::fclose(file.release()) != 0) failed();
  return error == 0;
}

int open_outputs(const RunnerOptions& o, RunnerOutputs& out) {
  for (const ScriptCommand& c : o.commands) {
    if (!kTakesShots && c.kind == ScriptCommand::Kind::shot) {
      runner_fail("script line " + std::to_string(c.line) +
                  ": this build of the runner takes no shots (it has no PNG writer)");
      return 2;
    }
  }
  out.shots = absolute_path(o.shots.empty() ? "." : o.shots);
  if (!is_directory(out.shots) && mkdir(out.shots.c_str(), 0777) != 0) {
    runner_fail("cannot make the shots directory " + out.shots + ": " + std::strerror(errno));
    return 2;
  }
  if (!o.wav.empty()) {
    out.wav.path = o.wav;
    out.wav.file.reset(std::fopen(o.wav.c_str(), "wb"));
    std::uint8_t header[kWavHeaderBytes];
    // A header for no samples holds the place, so that the sound starts at its right offset;
    // finish_outputs overwrites it once the count is known.
    wav_header(header, 0);
    if (out.wav) out.wav.write(header, sizeof header);
    if (!out.wav || out.wav.error != 0) {
      runner_fail("cannot write " + o.wav);
      return 2;
    }
  }
  if (!o.trace.empty()) {
    out.trace.path = o.trace;
    out.trace.file.reset(std::fopen(o.trace.c_str(), "w"));
    if (!out.trace) {
      runner_fail("cannot write " + o.trace);
      return 2;
    }
  }
  out.home = absolute_path(".");
  if (!o.data.empty() && chdir(o.data.c_str()) != 0) {
    runner_fail("cannot enter the data directory " + o.data);
    return 2;
  }
  return 0;
}

void connect_outputs(VirtualHost& host, RunnerOutputs& out) {
  host.stdout_sink = [](const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  };
  host.audio_sink = [&out](const std::int16_t* data, std::size_t count) {
    // Room for 1024 samples: 3000 go out as 1024, 1024 and 952.
    std::uint8_t bytes[2048];
    while (count > 0) {
      const std::size_t n = std::min<std::size_t>(count, sizeof bytes / 2);
      for (std::size_t i = 0; i < n; ++i) {
        // WAV samples are little-endian whatever the machine's own order: -2 is 0xFFFE and becomes
        // FE FF.
        bytes[2 * i] = std::uint8_t(data[i]);
        bytes[2 * i + 1] = std::uint8_t(std::uint16_t(data[i]) >> 8);
      }
      out.wav.write(bytes, 2 * n);
      out.samples += n;
      data += n;
      count -= n;
    }
  };
  host.trace_sink = [&out](const TraceEvent& e) {
    const std::string line = std::to_string(e.time.us()) + " " + format_trace(e) + "\n";
    out.trace.write(line.data(), line.size());
  };
}

void take_shot(const Machine& machine, const std::string& shots, const std::string& name) {
  const int width = machine.screen_width(), height = machine.screen_height();
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  machine.render_screen(rgb.data());
  std::string error;
  if (!write_shot(shots + "/" + name + ".png", width, height, rgb.data(), error)) {
    runner_fail(error);
  }
}

void finish_outputs(const RunnerOptions& o, RunnerOutputs& out, Machine& machine) {
  // Must come before the header is made: the last samples pass through audio_sink here and raise
  // out.samples.
  machine.sync_audio();
  std::fflush(stdout);
  if (out.wav) {
    std::uint8_t header[kWavHeaderBytes];
    wav_header(header, out.samples);
    // An output that cannot seek, such as a pipe, is recorded as a failed write and keeps the
    // header for no samples.
    if (std::fseek(out.wav.file.get(), 0, SEEK_SET) == 0) {
      out.wav.write(header, sizeof header);
    } else {
      out.wav.failed();
    }
  }
  for (RunnerFile* f : {&out.wav, &out.trace}) {
    if (!f->close()) runner_fail("cannot write " + f->path + ": " + std::strerror(f->error));
  }
  if (!o.data.empty() && chdir(out.home.c_str()) != 0) runner_fail("cannot return to " + out.home);
  std::fprintf(stderr, "game time: %llu ms\n", static_cast<unsigned long long>(machine.now().ms()));
}

}  // namespace pc
