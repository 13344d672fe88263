// render-mdi end to end: a small music file played by the library's player into a WAV file, and
// the refusals of what it cannot play.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRate = 49716;
constexpr std::size_t kHeaderBytes = 44;

std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

// One track at 96 ticks a quarter and the default tempo: middle C from 0 to 0.5 s, the end at
// 1 s.
std::string one_note_song() {
  const unsigned char bytes[] = {'M', 'T', 'h',  'd',  0,   0,   0,    6,    0,    0,   0,    1,
                                 0,   96,  'M',  'T',  'r', 'k', 0,    0,    0,    12,  0x00, 0x90,
                                 60,  100, 0x60, 0x80, 60,  0,   0x60, 0xFF, 0x2F, 0x00};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class RenderMdi : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = fs::path(RC_BINARY_DIR) / "render-mdi";
    ASSERT_TRUE(fs::exists(binary_)) << "no " << binary_;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  int run(const std::string& args) {
    const int status = scratch::run(binary_.string() + " " + args, path("out"), path("err"));
    err_ = scratch::read(path("err"));
    return status;
  }

  fs::path binary_;
  scratch::Dir dir_{"rc-render"};
  std::string err_;
};

TEST_F(RenderMdi, PlaysTheSongForTheSecondsAskedAndItsReleaseTail) {
  std::ofstream(path("song.mdi"), std::ios::binary) << one_note_song();
  ASSERT_EQ(run(path("song.mdi") + " " + path("song.wav") + " 1"), 0) << err_;
  const std::string wav = scratch::read(path("song.wav"));
  ASSERT_GE(wav.size(), kHeaderBytes);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(le(wav, 24, 4), kRate);
  EXPECT_EQ(le(wav, 34, 2), 16u);
  EXPECT_EQ(le(wav, 40, 4), wav.size() - kHeaderBytes);
  EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
  // One second of song and half a second of release, after the chip's initialisation (a few
  // hundred register writes of about 42 us each).
  const double samples = static_cast<double>(wav.size() - kHeaderBytes) / 2;
  EXPECT_GE(samples, 1.5 * kRate);
  EXPECT_LE(samples, 1.55 * kRate);
  // The note sounds while it is held.
  int loud = 0;
  for (std::size_t i = 0; i < kRate / 2; ++i) {
    const auto s = static_cast<std::int16_t>(le(wav, kHeaderBytes + 2 * i, 2));
    loud += s > 500 || s < -500;
  }
  EXPECT_GT(loud, static_cast<int>(kRate / 10));
}

TEST_F(RenderMdi, RefusesWhatItCannotPlay) {
  std::ofstream(path("song.mdi"), std::ios::binary) << one_note_song();
  const struct {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {path("missing.mdi") + " " + path("a.wav"), 1, "cannot open"},
      {path("song.mdi"), 2, "usage"},
      {path("song.mdi") + " " + path("a.wav") + " 0", 2, "SECONDS"},
      {path("song.mdi") + " " + path("a.wav") + " 5000", 2, "SECONDS"},
      {path("song.mdi") + " " + path("no/such/dir/a.wav") + " 0.1", 1, "cannot write"},
      // Not songs: nothing is written, and the reason is named.
      {"/etc/passwd " + path("a.wav") + " 5", 1, "/etc/passwd: not a music file"},
      {path("noise.mdi") + " " + path("a.wav") + " 5", 1, "noise.mdi: not a music file"},
      {path("no-tracks.mdi") + " " + path("a.wav") + " 5", 1, "not a music file"},
      {path("cut.mdi") + " " + path("a.wav") + " 5", 1, "no track, MTrk"},
      {dir_.string() + " " + path("a.wav") + " 5", 1, "it is a directory"},
      {"/dev/null " + path("a.wav") + " 5", 1, "not a regular file"},
  };
  std::string noise(3000, '\0');
  std::uint32_t state = 7;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  std::ofstream(path("noise.mdi"), std::ios::binary) << noise;
  std::string no_tracks = one_note_song();
  no_tracks[11] = 0;  // a header of no tracks
  std::ofstream(path("no-tracks.mdi"), std::ios::binary) << no_tracks;
  std::ofstream(path("cut.mdi"), std::ios::binary) << one_note_song().substr(0, 16);
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  EXPECT_FALSE(fs::exists(path("a.wav")));
}

}  // namespace
