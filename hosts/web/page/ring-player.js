// The sound's last stage, on the browser's audio thread: the samples the page posts go into a
// ring that is played at a latency of about 40 ms. An underrun plays silence (and is counted)
// until the ring holds the latency again. A ring that held more than latency + slack for half a
// second together (the audio thread lost time) skips back to the latency; a passing burst (the
// page's thread catching up after a stall) is kept.
// 'restart' (the page's context wakes from a rest) drops what is left and primes afresh.
'use strict';

class RingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.step = o.inputRate / sampleRate;  // input samples a frame of output takes
    this.latency = Math.round((o.inputRate * o.latencyMs) / 1000);
    this.slack = Math.round(o.inputRate * 0.02);
    this.ring = new Float32Array(1 << 15);
    this.mask = this.ring.length - 1;
    this.written = 0;   // samples ever written
    this.position = 0;  // where playing is, in input samples (with a fraction when resampling)
    this.priming = true;
    this.lowest = Infinity;  // the least fill in this half second
    this.window = 0;         // output frames into it
    // heard: samples of sound (not silence) that reached the ring.
    this.stats = { underruns: 0, played: 0, peak: 0, skipped: 0, lost: 0, heard: 0 };
    this.reported = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'restart') {
        this.position = this.written;
        this.priming = true;
        this.lowest = Infinity;
        this.window = 0;
      } else {
        this.push(e.data);
      }
    };
  }

  push(samples) {
    for (let i = 0; i < samples.length; i++) {
      if (this.written - Math.floor(this.position) >= this.ring.length - 2) {
        this.stats.lost += samples.length - i;
        return;
      }
      this.ring[this.written & this.mask] = samples[i];
      this.written++;
      if (samples[i] !== 0) this.stats.heard++;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const fill = this.written - this.position;
    if (this.priming && fill >= this.latency) this.priming = false;
    if (this.priming) {
      out.fill(0);
    } else {
      this.lowest = Math.min(this.lowest, fill);
      this.window += out.length;
      if (this.window >= sampleRate / 2) {
        if (this.lowest > this.latency + this.slack) {
          const excess = Math.floor(this.lowest - this.latency);
          this.stats.skipped += excess;
          this.position += excess;
        }
        this.lowest = Infinity;
        this.window = 0;
      }
      const s = this.stats;
      for (let i = 0; i < out.length; i++) {
        const p = Math.floor(this.position);
        if (p + 1 >= this.written) {
          out.fill(0, i);
          s.underruns++;
          this.priming = true;
          this.lowest = Infinity;
          this.window = 0;
          break;
        }
        const f = this.position - p;
        const v = this.ring[p & this.mask] * (1 - f) + this.ring[(p + 1) & this.mask] * f;
        out[i] = v;
        if (Math.abs(v) > s.peak) s.peak = Math.abs(v);
        s.played++;
        this.position += this.step;
      }
    }
    if (currentTime - this.reported >= 0.25) {
      this.reported = currentTime;
      this.port.postMessage(this.stats);
    }
    return true;
  }
}

registerProcessor('ring-player', RingPlayer);
