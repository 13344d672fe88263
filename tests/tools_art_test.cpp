// The built pictures and sprites against the places where the game draws them: sizes, the road,
// the cursor beside the answers, clear and opaque areas, and room for the game's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/palette.h"
#include "tests/support/headless_run.h"
#include "tests/support/scratch.h"
#include "tools/core/host_files.h"
#include "tools/core/tessera_files.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

const std::string& data_dir() {
  static const std::string dir = std::string(RC_BINARY_DIR) + "/data/";
  return dir;
}

// The file as parsed, loaded once; skips the test when the data are not built.
const TesseraFile* built(const std::string& name) {
  static std::map<std::string, TesseraFile> files;
  if (auto it = files.find(name); it != files.end()) return &it->second;
  std::string bytes, error;
  if (!read_whole_file(data_dir() + name, bytes, error)) return nullptr;
  TesseraFile f;
  const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
  EXPECT_TRUE(parse_tessera_file(raw, f, error)) << name << ": " << error;
  return &files.emplace(name, std::move(f)).first->second;
}

#define BUILT(var, name)                \
  const TesseraFile* var = built(name); \
  ASSERT_NE(var, nullptr) << name << " is not built in " << data_dir()

// Lightness 0..63 of a colour of the default palette.
double lightness(std::uint8_t c) {
  const std::uint8_t* p = &tessera::default_palette[3 * c];
  return 0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2];
}

struct Rect {
  int x1, y1, x2, y2;  // inclusive
  bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

int lowest_ink_row(const Image& im) {
  for (int y = im.height - 1; y >= 0; --y)
    for (int x = 0; x < im.width; ++x)
      if (im.pixels[static_cast<std::size_t>(y) * im.width + x] != 255) return y;
  return -1;
}

TEST(BuiltArt, FilesHoldWhatTheGameOpens) {
  const std::pair<const char*, std::size_t> images[] = {{"ch.img", 2},  {"cccc.img", 11},
                                                        {"ma5.img", 3}, {"SD.img", 1},
                                                        {"SD2.img", 1}, {"hand.img", 1}};
  const std::pair<const char*, std::size_t> pictures[] = {
      {"gamelogo.gpg", 1}, {"menu.gpg", 1},     {"main2.gpg", 1},    {"ok.gpg", 1},
      {"the_end.gpg", 1},  {"back.gpg", 1},     {"ma.gpg", 1},       {"stone.gpg", 1},
      {"oung.gpg", 1},     {"gamback.gpg", 12}, {"princess.gpg", 1}, {"larst2.gpg", 1},
      {"end.gpg", 2}};
  BUILT(probe, "ch.img");
  for (const auto& [name, count] : images) {
    const TesseraFile* f = built(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->kind, FileKind::kImage) << name;
    EXPECT_EQ(f->images.size(), count) << name;
  }
  for (const auto& [name, count] : pictures) {
    const TesseraFile* f = built(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->kind, FileKind::kPicture) << name;
    EXPECT_EQ(f->pictures.size(), count) << name;
    // Every fade returns to the default palette, so no picture brings its own.
    for (const Picture& p : f->pictures) EXPECT_FALSE(p.has_palette) << name;
  }
  std::string licence, error;
  ASSERT_TRUE(read_whole_file(data_dir() + "LICENSE-emoji.txt", licence, error)) << error;
  EXPECT_NE(licence.find("SIL Open Font License"), std::string::npos);
}

TEST(BuiltSprites, FitOnTheScreenWhereTheyAreDrawn) {
  BUILT(hero, "ch.img");
  BUILT(monsters, "cccc.img");
  BUILT(wizard, "ma5.img");
  BUILT(sd, "SD.img");
  BUILT(sd2, "SD2.img");
  struct Place {
    const TesseraFile* file;
    std::size_t index;
    int x, y, max_width, max_height;
  };
  std::vector<Place> places = {{hero, 0, 5, 135, 60, 64},      {hero, 1, 5, 132, 60, 64},
                               {wizard, 0, 170, 90, 150, 110}, {wizard, 1, 170, 80, 150, 120},
                               {sd, 0, 40, 50, 90, 71},        {sd2, 0, 190, 50, 81, 111}};
  for (std::size_t i = 1; i <= 10; ++i) places.push_back({monsters, i, 95, 130, 80, 70});
  for (const Place& p : places) {
    const Image& im = p.file->images.at(p.index);
    SCOPED_TRACE("image " + std::to_string(p.index) + " drawn at (" + std::to_string(p.x) + ", " +
                 std::to_string(p.y) + ")");
    EXPECT_LE(im.width, p.max_width);
    EXPECT_LE(im.height, p.max_height);
    EXPECT_LE(p.x + im.width, 320);
    EXPECT_LE(p.y + im.height, 200);
  }
}

TEST(BuiltSprites, HeroAndMonstersStandOnTheRoad) {
  BUILT(hero, "ch.img");
  BUILT(monsters, "cccc.img");
  // The road runs from row 174 to the bottom; the hero's frames are drawn at y = 135 and 132.
  const int frame0 = 135 + lowest_ink_row(hero->images[0]);
  const int frame1 = 132 + lowest_ink_row(hero->images[1]);
  EXPECT_GE(frame0, 190);
  EXPECT_LE(frame0, 199);
  EXPECT_GE(frame1, 187);
  EXPECT_EQ(hero->images[0].width, hero->images[1].width);
  EXPECT_EQ(hero->images[0].height, hero->images[1].height);
  EXPECT_NE(hero->images[0].pixels, hero->images[1].pixels) << "the frames must differ to walk";
  std::set<std::string> different;
  for (std::size_t i = 1; i <= 10; ++i) {
    const int feet = 130 + lowest_ink_row(monsters->images[i]);
    EXPECT_GE(feet, 174) << "monster " << i;
    EXPECT_LE(feet, 199) << "monster " << i;
    different.emplace(monsters->images[i].pixels.begin(), monsters->images[i].pixels.end());
  }
  EXPECT_EQ(different.size(), 10u) << "ten different monsters";
}

TEST(BuiltSprites, CursorHidesNoAnswerAtAnyOfItsPlaces) {
  BUILT(hand, "hand.img");
  const Image& im = hand->images.at(0);
  // The answers start at these places and are at most four syllables (64 pixels) wide.
  const Rect answers[4] = {
      {70, 90, 133, 105}, {160, 90, 223, 105}, {70, 110, 133, 125}, {160, 110, 223, 125}};
  const std::pair<int, int> cursor[4] = {{80, 90}, {170, 90}, {80, 110}, {170, 110}};
  int ink = 0;
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) {
        if (im.pixels[static_cast<std::size_t>(y) * im.width + x] == 255) continue;
        ++ink;
        const int sx = cursor[c].first + x, sy = cursor[c].second + y;
        for (const Rect& a : answers)
          EXPECT_FALSE(a.holds(sx, sy))
              << "cursor " << c + 1 << " covers (" << sx << ", " << sy << ")";
      }
  EXPECT_GT(ink, 4 * 60) << "the cursor must show";
}

// Share of the rectangle's pixels that are clear (colour 255).
double clear_share(const Picture& p, const Rect& r) {
  int clear = 0, all = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) ++all, clear += p.pixels[y * 320 + x] == 255;
  return static_cast<double>(clear) / all;
}

TEST(BuiltPictures, OverlaysAreClearWhereTheSceneShows) {
  BUILT(panel, "main2.gpg");
  BUILT(ok, "ok.gpg");
  BUILT(ma, "ma.gpg");
  BUILT(end, "end.gpg");
  // The panel leaves the monster's caption and the right answer's number visible, and is solid
  // under the question and the answers.
  EXPECT_EQ(clear_share(panel->pictures[0], {1, 10, 180, 39}), 1.0);
  EXPECT_EQ(clear_share(panel->pictures[0], {40, 50, 285, 126}), 0.0);
  // The approval lies over (10, 10)-(280, 199) and shows the riddle screen around it.
  EXPECT_GT(clear_share(ok->pictures[0], {10, 10, 280, 199}), 0.2);
  EXPECT_LT(clear_share(ok->pictures[0], {10, 10, 280, 199}), 0.8);
  const double ma_clear = clear_share(ma->pictures[0], {40, 10, 300, 150});
  EXPECT_GT(ma_clear, 0.1);
  EXPECT_LT(ma_clear, 0.7);
  for (const Picture& p : end->pictures) {
    const double c = clear_share(p, {0, 1, 319, 195});
    EXPECT_GT(c, 0.6);
    EXPECT_LT(c, 0.98);
  }
}

TEST(BuiltPictures, WholeScreenPicturesHaveNoHoles) {
  for (const char* name : {"gamelogo.gpg", "menu.gpg", "the_end.gpg", "back.gpg", "stone.gpg",
                           "oung.gpg", "gamback.gpg", "princess.gpg", "larst2.gpg"}) {
    BUILT(f, name);
    for (std::size_t i = 0; i < f->pictures.size(); ++i)
      EXPECT_EQ(clear_share(f->pictures[i], {0, 0, 319, 199}), 0.0) << name << " " << i;
  }
}

// Every pixel of the rectangle lies at least `contrast` from the text's lightness, on the side
// given by its sign (dark text on light ground: positive; light text on dark ground: negative).
void expect_room_for_text(const char* name, std::size_t index, const Rect& r, std::uint8_t text,
                          double contrast) {
  const TesseraFile* f = built(name);
  ASSERT_NE(f, nullptr) << name;
  const Picture& p = f->pictures.at(index);
  int poor = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) {
      const std::uint8_t c = p.pixels[y * 320 + x];
      if (c == 255) continue;  // the scene below shows
      const double d = lightness(c) - lightness(text);
      poor += contrast > 0 ? d < contrast : d > contrast;
    }
  EXPECT_EQ(poor, 0) << name << " " << index << ": pixels too close to colour " << int(text);
}

TEST(BuiltPictures, LeaveRoomForTheGamesTexts) {
  BUILT(probe, "gamback.gpg");
  // The story, in colours 80 to 95 from y = 146 (the darkest of them is 95).
  for (const char* name : {"back.gpg", "stone.gpg", "oung.gpg"})
    expect_room_for_text(name, 0, {0, 146, 319, 199}, 95, -20);
  expect_room_for_text("ma.gpg", 0, {40, 141, 300, 150}, 95, -20);
  // The riddle: the question in colours 88 to 103 and the answers in colour 15 on the panel.
  expect_room_for_text("main2.gpg", 0, {40, 50, 280, 86}, 103, -15);
  expect_room_for_text("main2.gpg", 0, {70, 90, 250, 125}, 15, -30);
  // A monster's caption in colour 15 at (1, 10), on every screen where monsters come.
  for (std::size_t s = 1; s <= 8; ++s)
    expect_room_for_text("gamback.gpg", s, {1, 10, 180, 26}, 15, -15);
  // The introduction in the blue ramp 144 to 159 over screen 0; the wizard's speech in the same
  // ramp and his cry in colour 4 on screen 10; the freeing in colour 0 on screen 11; the
  // princess's line in colour 0.
  expect_room_for_text("gamback.gpg", 0, {5, 1, 319, 76}, 144, 15);
  expect_room_for_text("gamback.gpg", 10, {40, 10, 319, 56}, 144, 15);
  expect_room_for_text("gamback.gpg", 10, {40, 10, 319, 41}, 4, 15);
  expect_room_for_text("gamback.gpg", 11, {1, 10, 319, 56}, 0, 25);
  expect_room_for_text("princess.gpg", 0, {1, 10, 319, 26}, 0, 25);
}

// The runner scripts of tests/shots play the game on the built data to their ends.
int run_script(const std::string& script, const fs::path& shots) {
  return headless::run(RC_BINARY_DIR,
                       "--data " + data_dir() + " --script " + std::string(RC_SOURCE_DIR) +
                           "/tests/shots/" + script + " --shots " + shots.string(),
                       "/dev/null", "/dev/null");
}

std::vector<std::string> shot_names(const std::string& script) {
  std::ifstream in(std::string(RC_SOURCE_DIR) + "/tests/shots/" + script);
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() == 2 && w[0] == "shot") names.push_back(w[1]);
    if (w.size() == 4 && w[0] == "at" && w[2] == "shot") names.push_back(w[3]);
  }
  return names;
}

TEST(ShotScripts, PlayToTheirEndsAndTakeEveryShot) {
  BUILT(probe, "gamback.gpg");
  const std::pair<const char*, int> scripts[] = {{"every-scene.script", 0}, {"stone.script", 255}};
  for (const auto& [script, status] : scripts) {
    const scratch::Dir shots("rc-art-shots");
    EXPECT_EQ(run_script(script, shots.path()), status) << script;
    const std::vector<std::string> names = shot_names(script);
    EXPECT_FALSE(names.empty()) << script;
    for (const std::string& name : names)
      EXPECT_TRUE(fs::exists(shots / (name + ".png"))) << script << ": " << name;
  }
}

}  // namespace
}  // namespace tools
