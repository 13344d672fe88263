/*
 * Builds the small data files the game tests run on, and lists where the hero meets each riddle.
 * Pictures and sprites take the same path: each is encoded as a record, header() puts an
 * identification and an offset table in front of the records, and write_bytes() stores the result.
 * Fonts and riddle text have no such header and are written as they are. write_game_data()
 * combines these writers into a full directory, with colours from the header file that let a test
 * tell from a pixel what was drawn.
 */
#include "tests/support/game_fixture_data.h"

#include <fstream>

#include "tests/support/bytes.h"

namespace fixture {

namespace {

constexpr int kPagePixels = 64000;
// 16 bytes of identification, a zero, the count byte and 64 offsets of 4 bytes: 16 + 1 + 1 + 256 =
// 274. It must change together with the layout in header().
constexpr int kHeaderBytes = 274;
constexpr int kMaxEntries = 64;

// Identification, count and offset table, for records laid out one after the other.
std::string header(const char* id, const std::vector<std::string>& records) {
  std::string out(id);
  // Pads the identification with zeros to its fixed width, so the count lands at byte 17 and the
  // table at byte 18.
  out.resize(16, '\0');
  out.push_back('\0');
  out.push_back(static_cast<char>(records.size()));
  std::uint32_t offset = kHeaderBytes;
  for (int i = 0; i < kMaxEntries; ++i) {
    // The offset is stored before the record's size is added, so each entry gives the start of its
    // own record. Two coded pictures of 1004 bytes start at 274 and 1278. Entries past the last
    // record are 0.
    bytes::append32(out, i < static_cast<int>(records.size()) ? offset : 0);
    if (i < static_cast<int>(records.size())) offset += records[i].size();
  }
  for (const auto& r : records) out += r;
  return out;
}

}  // namespace

void write_bytes(const std::string& path, const std::string& bytes) {
  // Binary mode keeps newline bytes as they are. The temporary stream closes at the end of the
  // statement, so the file can be read as soon as this returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

void write_pictures(const std::string& path, const std::vector<std::uint8_t>& colours) {
  std::vector<std::string> records;
  for (std::uint8_t c : colours) {
    std::string coded;
    // 64000 / 128 = 500 runs of two bytes, so the size field holds 1000 and the whole record takes
    // 1004 bytes.
    for (int i = 0; i < kPagePixels / 128; ++i) {
      coded.push_back(static_cast<char>(0x81));  // a run of 128
      coded.push_back(static_cast<char>(c));
    }
    std::string record;
    bytes::append16(record, static_cast<unsigned>(coded.size()));
    record.push_back(1);  // coded
    record.push_back(0);  // no palette
    records.push_back(record + coded);
  }
  write_bytes(path, header("Tessera Picture", records));
}

void write_striped_pictures(const std::string& path, const std::vector<std::uint8_t>& bases) {
  std::vector<std::string> records;
  for (std::uint8_t base : bases) {
    std::string record;
    bytes::append16(record, 0);
    record.push_back(0);  // raw
    record.push_back(0);  // no palette
    // 200 rows of 320 pixels make the full 64000. The colours run from base to base + 7 and then
    // repeat, so a shift by a multiple of 8 rows looks unchanged.
    for (int row = 0; row < 200; ++row) record.append(320, static_cast<char>(base + row % 8));
    records.push_back(record);
  }
  write_bytes(path, header("Tessera Picture", records));
}

void write_images(const std::string& path, const std::vector<Sprite>& sprites) {
  std::vector<std::string> records;
  for (const Sprite& s : sprites) {
    std::string record;
    bytes::append16(record, s.width);
    bytes::append16(record, s.height);
    // One byte a pixel follows the two sizes: a 16 x 16 sprite takes 4 + 256 = 260 bytes.
    record.append(static_cast<std::size_t>(s.width) * s.height, static_cast<char>(s.colour));
    records.push_back(record);
  }
  write_bytes(path, header("Tessera Image__", records));
}

void write_fonts(const std::string& dir) {
  write_bytes(dir + "/HAN_G16.FNT", std::string(5888, '\xFF'));
  write_bytes(dir + "/ENG_O16.FNT", std::string(1504, '\xFF'));
  write_bytes(dir + "/SPECIAL.FNT", std::string(224, '\xFF'));
}

// The digit is passed as a character: riddles(2, '3') gives "Q1", "a,b,c,d,3", "Q2" and
// "a,b,c,d,3", each ended by a newline.
std::string riddles(int n, char right) {
  std::string out;
  for (int k = 1; k <= n; ++k) {
    out += 'Q';
    out += std::to_string(k);
    out += "\na,b,c,d,";
    out += right;
    out += '\n';
  }
  return out;
}

// The directory must already exist, since opening a file for writing does not create it.
void write_game_data(const std::string& dir, const std::string& riddle_text) {
  write_fonts(dir);
  write_bytes(dir + "/pass.dat", riddle_text);
  const struct {
    const char* name;
    std::uint8_t colour;
  } pictures[] = {{"gamelogo", kLogoColour},     {"menu", kMenuColour},
                  {"back", kBackColour},         {"ma", kMaColour},
                  {"stone", kStoneColour},       {"oung", kOungColour},
                  {"princess", kPrincessColour}, {"larst2", kLarstColour}};
  for (const auto& p : pictures) write_pictures(dir + "/" + p.name + ".gpg", {p.colour});
  write_pictures(dir + "/main2.gpg", {kPanelColour});
  write_pictures(dir + "/ok.gpg", {kOkColour});
  write_pictures(dir + "/the_end.gpg", {kEndColour});
  // The second base is 8 higher, so the two pictures use 109 to 116 and 117 to 124 and share no
  // colour.
  write_striped_pictures(dir + "/end.gpg", {kCreditsColour, kCreditsColour + 8});
  std::vector<std::uint8_t> backgrounds;
  for (int s = 0; s < 12; ++s) backgrounds.push_back(screen_colour(s));
  write_pictures(dir + "/gamback.gpg", backgrounds);
  write_images(dir + "/ch.img",
               {{kHeroSize, kHeroSize, kHeroColour}, {kHeroSize, kHeroSize, kHeroColour + 1}});
  std::vector<Sprite> monsters;
  // Eleven images in colours 60 to 70, which stay below the wizard's 75 to 77.
  for (int i = 0; i <= 10; ++i) monsters.push_back({kMonsterSize, kMonsterSize, monster_colour(i)});
  write_images(dir + "/cccc.img", monsters);
  write_images(dir + "/ma5.img",
               {{24, 24, kWizardColour}, {24, 24, kWizardColour + 1}, {12, 12, kWizardColour + 2}});
  write_images(dir + "/hand.img", {{kHandSize, kHandSize, kHandColour}});
  write_images(dir + "/SD.img", {{30, 30, 90}});
  write_images(dir + "/SD2.img", {{30, 30, 91}});
}

std::vector<Place> encounter_places() {
  // The row number is the screen, so the empty rows for screens 0 and 9 must stay. Screens 1 to 8
  // hold the 37 monsters and screen 10 the 8 riddles of the wizard.
  const std::vector<std::vector<int>> by_screen = {
      {},
      {70, 120, 170},
      {40, 55, 80, 140},
      {35, 80, 140, 170},
      {30, 50, 70, 100, 130, 170},
      {25, 50, 100, 120, 170},
      {30, 60, 120, 150},
      {40, 50, 100, 140},
      {30, 50, 70, 110, 140, 150, 170},
      {},
      {20, 40, 60, 80, 100, 120, 140, 160},
  };
  std::vector<Place> out;
  for (int s = 0; s < static_cast<int>(by_screen.size()); ++s) {
    for (int x : by_screen[s]) out.push_back({s, x});
  }
  return out;
}

}  // namespace fixture
