#pragma once
// Small data files in the library's own formats, written by the tests into a data directory:
// one-colour pictures, one-colour sprites, fonts whose every glyph is solid ink, riddle files.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "game/adventure.h"
#include "game/frame.h"
#include "game/riddle.h"
#include "lib/page.h"
#include "tests/support/machine_fixture.h"

namespace fixture {

// Pictures of one colour each, run-length coded, without a palette (no colour-table change).
void write_pictures(const std::string& path, const std::vector<std::uint8_t>& colours);

// Pictures whose row r is colour base + r % 8, so that a picture moved by some rows differs.
void write_striped_pictures(const std::string& path, const std::vector<std::uint8_t>& bases);

struct Sprite {
  std::uint16_t width;
  std::uint16_t height;
  std::uint8_t colour;
};
void write_images(const std::string& path, const std::vector<Sprite>& sprites);

// "HAN_G16.FNT", "ENG_O16.FNT" and "SPECIAL.FNT": every glyph a solid block, so that a drawn
// character fills its cell.
void write_fonts(const std::string& dir);

void write_bytes(const std::string& path, const std::string& bytes);

// n riddles of one-byte texts: question "Qk", answers "a,b,c,d," and the digit right.
std::string riddles(int n, char right);

// Where the hero stands at each of the 37 monsters and the wizard's 8 riddles, in order.
struct Place {
  int screen;
  int x;
};
std::vector<Place> encounter_places();

// Background colour of adventure screen s, and the other colours the data below uses.
inline std::uint8_t screen_colour(int s) {
  return static_cast<std::uint8_t>(20 + s);
}
inline constexpr std::uint8_t kLogoColour = 101;
inline constexpr std::uint8_t kMenuColour = 102;
inline constexpr std::uint8_t kBackColour = 103;
inline constexpr std::uint8_t kMaColour = 104;
inline constexpr std::uint8_t kStoneColour = 105;
inline constexpr std::uint8_t kOungColour = 106;
inline constexpr std::uint8_t kPrincessColour = 107;
inline constexpr std::uint8_t kLarstColour = 108;
inline constexpr std::uint8_t kCreditsColour = 109;  // striped, 8 colours a picture
inline constexpr std::uint8_t kHeroColour = 40;
inline constexpr std::uint8_t kHandColour = 50;
inline constexpr std::uint8_t kPanelColour = 8;
inline constexpr std::uint8_t kOkColour = 12;
inline constexpr std::uint8_t kEndColour = 13;
inline std::uint8_t monster_colour(int image) {
  return static_cast<std::uint8_t>(60 + image);
}
inline constexpr std::uint8_t kWizardColour = 75;
inline constexpr std::uint16_t kHeroSize = 16;
inline constexpr std::uint16_t kMonsterSize = 20;
inline constexpr std::uint16_t kHandSize = 8;

// Every picture, sprite and font the game opens, and "pass.dat" holding riddle_text.
void write_game_data(const std::string& dir, const std::string& riddle_text);

}  // namespace fixture

// A fresh machine with the game's data in its directory and the game's globals as at program
// start; every key wait is recorded with the screen it showed.
class GameTest : public MachineTest {
 public:
  struct Wait {
    std::uint64_t us;
    std::vector<std::uint8_t> screen;
    std::uint8_t at(int x, int y) const { return screen[static_cast<std::size_t>(y) * 320 + x]; }
  };
  struct Tone {
    std::uint64_t us;
    int hz;  // 0 for "tone off"
  };

 protected:
  GameTest() {
    game::kb = 0;
    game::b = 0;
    game::ok = 0;
    game::kk = 0;
    game::ch[0] = game::ch[1] = nullptr;
    std::memset(game::ee, 0, sizeof game::ee);
    std::memset(game::ef, 0, sizeof game::ef);
    game::fp = nullptr;
    fixture::write_game_data(data_dir(), "");
  }
  void TearDown() override { close_game(); }
  // Closes the riddle file and the pages that start-up opened.
  void close_game() {
    if (game::fp != nullptr) pc::text_close(game::fp);
    game::fp = nullptr;
    tessera::close_page();
  }

  // One key for each of the next key waits, the screen recorded before it.
  void keys(std::initializer_list<std::string_view> names) {
    for (auto name : names) {
      const pc::Key k = key(name);
      host().on_key_wait([this, k](pc::Machine& m) {
        waits.push_back({now_us(), std::vector<std::uint8_t>(screen(), screen() + 64000)});
        m.type(k);
        return true;
      });
    }
  }
  // The trace lines "tone HZ" and "tone off", in order.
  std::vector<Tone> tones() const {
    std::vector<Tone> out;
    for (const std::string& line : trace_lines()) {
      const auto space = line.find(' ');
      const std::string_view what = std::string_view(line).substr(space + 1);
      if (what.substr(0, 5) != "tone ") continue;
      const std::uint64_t us = std::stoull(line.substr(0, space));
      out.push_back({us, what == "tone off" ? 0 : std::stoi(std::string(what.substr(5)))});
    }
    return out;
  }

  std::vector<Wait> waits;
};
