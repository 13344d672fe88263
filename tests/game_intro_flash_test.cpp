// The story's first picture appears only through its fade from white: the screen is white
// between the menu's key and the fade's first step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/game_fixture_data.h"
#include "tests/support/headless_run.h"
#include "tests/support/scratch.h"
#include "tests/support/shots.h"

namespace fs = std::filesystem;

namespace {

TEST(IntroFlash, TheFirstPictureIsNotShownBeforeItsFadeFromWhite) {
  scratch::Dir dir{"rc-flash"};
  fs::create_directory(dir.path() / "data");
  fs::create_directory(dir.path() / "shots");
  fixture::write_game_data((dir.path() / "data").string(), "");
  // 8334 ms: the story's picture is loaded, its fade has not yet written a step.
  std::ofstream(dir.path() / "script.txt")
      << "key 1\nat 8330 shot loading\nat 8334 shot loaded\nat 11000 shot faded\nkey 2\n";
  ASSERT_EQ(headless::run(RC_BINARY_DIR,
                          "--data " + (dir.path() / "data").string() + " --script " +
                              (dir.path() / "script.txt").string() + " --shots " +
                              (dir.path() / "shots").string(),
                          dir.path() / "out.txt", dir.path() / "err.txt"),
            1);
  const std::array<std::uint8_t, 3> white = shots::shown(15);
  for (const char* name : {"loading", "loaded"}) {
    SCOPED_TRACE(name);
    const auto shot = shots::read((dir.path() / "shots" / (std::string(name) + ".png")).string());
    ASSERT_FALSE(shot.empty());
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) ASSERT_EQ(shots::at(shot, x, y), white) << x << "," << y;
    }
  }
  // The fade does bring the picture.
  const auto faded = shots::read((dir.path() / "shots" / "faded.png").string());
  ASSERT_FALSE(faded.empty());
  EXPECT_EQ(shots::at(faded, 0, 0), shots::shown(fixture::kBackColour));
}

}  // namespace
