#pragma once
// Small data files in the library's own formats, written by the tests into a data directory:
// one-colour pictures, one-colour sprites, fonts whose every glyph is solid ink, riddle files.
#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Pictures of one colour each, run-length coded, without a palette (no colour-table change).
void write_pictures(const std::string& path, const std::vector<std::uint8_t>& colours);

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

// Background colour of adventure screen s, and the other colours the data below uses.
inline std::uint8_t screen_colour(int s) {
  return static_cast<std::uint8_t>(20 + s);
}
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
