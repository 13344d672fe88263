/*
 * Passes samples between two threads through a circular buffer without locks. push copies samples
 * in, then publishes them with a release store of written_; play acquires that count, copies
 * samples out and releases read_, which hands the space back to push. Both counts run on past the
 * capacity and are masked just to index data_, so a full ring and an empty one stay distinct.
 */
#include "hosts/sdl/audio_ring.h"

#include <algorithm>
#include <cstring>

namespace pc {

AudioRing::AudioRing(std::size_t capacity, std::size_t latency, std::size_t slack)
    : mask_(capacity - 1), latency_(latency), slack_(slack), data_(new std::int16_t[capacity]()) {}

void AudioRing::set_latency(std::size_t latency, std::size_t slack) {
  latency_ = latency;
  slack_ = slack;
}

std::size_t AudioRing::available() const {
  return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

std::size_t AudioRing::push(const std::int16_t* samples, std::size_t count) {
  const std::size_t w = written_.load(std::memory_order_relaxed);
  const std::size_t free = mask_ + 1 - (w - read_.load(std::memory_order_acquire));
  const std::size_t n = std::min(count, free);
  const std::size_t at = w & mask_;
  // The copy is split where the buffer ends: with capacity 8, w = 14 and n = 5, two samples go to
  // index 6 and three to index 0.
  const std::size_t first = std::min(n, mask_ + 1 - at);
  std::memcpy(data_.get() + at, samples, first * sizeof *samples);
  std::memcpy(data_.get(), samples + first, (n - first) * sizeof *samples);
  written_.store(w + n, std::memory_order_release);
  if (n < count) lost_.fetch_add(count - n, std::memory_order_relaxed);
  return n;
}

void AudioRing::play(std::int16_t* out, std::size_t count) {
  std::size_t r = read_.load(std::memory_order_relaxed);
  std::size_t fill = written_.load(std::memory_order_acquire) - r;
  if (priming_) {
    if (fill < latency_) {
      // read_ stays put, so the samples gathered so far are kept for the first real play.
      std::memset(out, 0, count * sizeof *out);
      return;
    }
    priming_ = false;
  }
  // With latency 1408 and slack 320, a fill of 1800 drops the oldest 392 samples.
  if (fill > latency_ + slack_) {
    skipped_.fetch_add(fill - latency_, std::memory_order_relaxed);
    r += fill - latency_;
    fill = latency_;
  }
  const std::size_t n = std::min(count, fill);
  const std::size_t at = r & mask_;
  const std::size_t first = std::min(n, mask_ + 1 - at);
  std::memcpy(out, data_.get() + at, first * sizeof *out);
  std::memcpy(out + first, data_.get(), (n - first) * sizeof *out);
  read_.store(r + n, std::memory_order_release);
  if (n < count) {
    std::memset(out + n, 0, (count - n) * sizeof *out);
    underruns_.fetch_add(1, std::memory_order_relaxed);
    priming_ = true;
  }
}

}  // namespace pc
