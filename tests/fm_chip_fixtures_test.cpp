// The synthesizer against the chip, sample for sample: each case of tests/data/fm-chip is a
// register trace and what a cycle-exact model of the chip outputs for it (see the README there).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fm_synth.h"

namespace {

const std::string kDir = std::string(RC_SOURCE_DIR) + "/tests/data/fm-chip/";

// Every case, with what it shows.
constexpr const char* kCases[] = {
    "ctrl_sine",          "ctrl_fm_fb3",        "ctrl_add_ksl",
    "ctrl_ch0678",        "p_phase_start",      "e_attack_decay",
    "e_fast_rates",       "o_rekey_tail",       "t_tl63",
    "a_tremolo",          "m_am_depth",         "vibrato_deep",
    "k_keyoff_in_attack", "k_rekey_in_release", "x_ar15_in_attack",
    "l_sl_passed",        "s_unkeyed",          "s_release_to_silence",
    "d_drum_keys",        "n_noise_probe",      "n_noise_probe_late",
    "n_hihat_snare",      "feedback_5_6_7",     "waves_1_2_3",
};

struct Write {
  std::size_t sample;
  std::uint8_t reg, value;
};

// Lines "<microseconds> fm 0x<register> 0x<value>"; a write belongs to the sample in which its
// time falls. Returns false on a line of another shape.
bool read_trace(const std::string& path, std::vector<Write>& writes) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long us = 0;
    unsigned reg = 0, value = 0;
    char tail = 0;
    if (std::sscanf(line.c_str(), "%llu fm 0x%x 0x%x %c", &us, &reg, &value, &tail) != 3 ||
        reg > 0xFF || value > 0xFF) {
      return false;
    }
    const std::size_t sample = static_cast<std::size_t>(us * pc::kFmSampleRate / 1000000);
    if (!writes.empty() && sample < writes.back().sample) return false;
    writes.push_back({sample, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  }
  return true;
}

// The samples of a 16-bit mono PCM WAV at the chip's rate; empty when it is not one.
std::vector<std::int16_t> read_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
  };
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
  };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return {};
  bool format_ok = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = u32(at + 4);
    if (size > b.size() - at - 8) return {};
    if (id == "fmt " && size >= 16) {
      format_ok = u16(at + 8) == 1 && u16(at + 10) == 1 && u32(at + 12) == pc::kFmSampleRate &&
                  u16(at + 22) == 16;
    } else if (id == "data" && format_ok) {
      std::vector<std::int16_t> samples(size / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(u16(at + 8 + 2 * i));
      }
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// From reset: the writes of sample n in their order, then sample n.
std::vector<std::int16_t> replay(const std::vector<Write>& writes, std::size_t length) {
  pc::FmSynth fm;
  fm.reset();
  std::vector<std::int16_t> out(length);
  std::size_t done = 0, next = 0;
  while (done < length) {
    while (next < writes.size() && writes[next].sample <= done) {
      fm.write(writes[next].reg, writes[next].value);
      ++next;
    }
    std::size_t until = next < writes.size() ? writes[next].sample : length;
    until = std::min(until, length);
    fm.generate(out.data() + done, until - done);
    done = until;
  }
  return out;
}

TEST(FmChipFixtures, EveryCaseEqualsTheChipSampleForSample) {
  int equal = 0;
  for (const char* name : kCases) {
    std::vector<Write> writes;
    ASSERT_TRUE(read_trace(kDir + name + ".trace", writes)) << name << ": unreadable trace";
    const std::vector<std::int16_t> chip = read_wav(kDir + name + ".wav");
    ASSERT_FALSE(chip.empty()) << name << ": unreadable WAV";
    const std::vector<std::int16_t> ours = replay(writes, chip.size());
    std::size_t first = 0, differing = 0;
    for (std::size_t i = 0; i < chip.size(); ++i) {
      if (ours[i] == chip[i]) continue;
      if (differing++ == 0) first = i;
    }
    if (differing == 0) {
      ++equal;
      continue;
    }
    ADD_FAILURE() << name << ": first differing sample " << first << " (ours " << ours[first]
                  << ", the chip's " << chip[first] << "); " << differing << " of " << chip.size()
                  << " samples differ";
  }
  EXPECT_EQ(equal, static_cast<int>(std::size(kCases)));
}

}  // namespace
