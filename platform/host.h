#pragma once
#include "platform/requires_cxx20.h"
// What the machine asks of its host. The machine calls these from inside platform calls, on the
// program's one thread; a host never calls back into the program except through the Machine's
// own operations (key events, advance, schedule) from within these calls.
#include <cstddef>
#include <cstdint>

#include "platform/machine_time.h"

namespace pc {

class Machine;

// One hardware event worth recording, at the machine time it happened.
struct TraceEvent {
  enum class Kind : std::uint8_t {
    fm,        // a: FM register, b: value written to it
    tone,      // a: frequency in Hz asked of `sound`
    tone_off,  // `nosound` silenced a sounding tone
    mode,      // a: video mode set through the BIOS
    pit0,      // a: channel 0 divisor loaded (1 to 65536; a written 0 is 65536)
    exit,      // a: the process's exit status
  };
  MachineTime time;
  Kind kind;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

// A host implements key_wait, stdout_text and exit; the others have defaults for a host that
// does not sleep, take audio or record events.
class Host {
 public:
  virtual ~Host() = default;

  // Machine time is about to move from machine.now() to `until` because the program waits (BIOS
  // wait, delay, a retrace poll, a key wait jumping ahead). Called once before each such move,
  // with until > now. A real-time host sleeps until its wall clock reaches `until`, handing key
  // events to the machine meanwhile (stamped no later than `until`) and presenting frames; the
  // virtual host returns at once.
  virtual void wait(Machine& machine, MachineTime until) {
    (void)machine;
    (void)until;
  }

  // A blocking key read found the BIOS buffer empty with every due interrupt delivered. The host
  // must make progress: hand key events to the machine, or advance its time, or end the process
  // (throw). If it returns having done neither, the machine moves on to its next timed event
  // (normally the next timer tick) and asks again.
  virtual void key_wait(Machine& machine) = 0;

  // True when the host takes audio: only then does the machine synthesise. Asked once, when the
  // machine is made.
  virtual bool wants_audio() const { return false; }
  // Mono 16-bit samples at pc::kFmSampleRate, in order, with no gaps: speaker and FM mixed.
  virtual void audio(const std::int16_t* samples, std::size_t count) {
    (void)samples;
    (void)count;
  }

  // Text the program writes to its standard output.
  virtual void stdout_text(const char* text) = 0;

  // The program ends with this status: pending audio and stdout have been handed over. Never
  // returns (the virtual host throws pc::ProcessExit).
  [[noreturn]] virtual void exit(int status) = 0;

  // A hardware event, when the host records them (see wants_trace).
  virtual bool wants_trace() const { return false; }
  virtual void trace(const TraceEvent& event) { (void)event; }
};

}  // namespace pc
