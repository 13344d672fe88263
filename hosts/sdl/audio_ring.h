#pragma once
#include "platform/requires_cxx20.h"
// The samples between the machine and the sound device: one producer (the machine's thread)
// and one consumer (the device's callback), no locks. The consumer holds the fill at a fixed
// latency: it starts playing once `latency` samples are in, skips back to `latency` when more
// than latency + slack have piled up, and plays silence through an underrun until the fill is
// back at `latency`.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc {

// The ring of samples, its fill and its counts of underruns, skipped and lost samples.
class AudioRing {
 public:
  // capacity: a power of two, more than latency + slack.
  AudioRing(std::size_t capacity, std::size_t latency, std::size_t slack);
  // Before playing starts (the consumer's first play), once the device's buffer is known.
  void set_latency(std::size_t latency, std::size_t slack);

  // Producer. Stores what fits and returns how many; the rest is lost (and counted).
  std::size_t push(const std::int16_t* samples, std::size_t count);

  // Consumer: exactly `count` samples into out, silence where there are none.
  void play(std::int16_t* out, std::size_t count);

  // Either side.
  std::size_t available() const;
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  std::uint64_t skipped() const { return skipped_.load(std::memory_order_relaxed); }
  std::uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }
  std::size_t latency() const { return latency_; }

 private:
  const std::size_t mask_;
  std::size_t latency_, slack_;
  std::unique_ptr<std::int16_t[]> data_;
  // Counts of samples ever written and read; their difference is the fill.
  alignas(64) std::atomic<std::size_t> written_{0};
  alignas(64) std::atomic<std::size_t> read_{0};
  bool priming_ = true;  // the consumer's own
  std::atomic<std::uint64_t> underruns_{0}, skipped_{0}, lost_{0};
};

}  // namespace pc
