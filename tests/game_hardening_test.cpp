// The built game under the headless runner with hostile input: random keys from a fixed list of
// seeds, and each of its data files cut short or with bytes changed. Whatever happens, the run
// ends in order (the runner's last line on standard error) with a status the game allows, and no
// sanitizer speaks (these tests run in the sanitizer build too). The key mash is played once
// more in this process, where the machine and the game are checked at every key wait. They play
// whatever data the build holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame.h"
#include "hosts/virtual/runner.h"
#include "hosts/virtual/virtual_host.h"
#include "lib/page.h"
#include "platform/bios.h"
#include "tests/support/game_fixture_data.h"
#include "tests/support/headless_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(RC_BINARY_DIR) / "data";
// Game time after which a run stops with 124: longer than a whole play-through.
constexpr int kLimitSeconds = 1500;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class HostileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rc-hostile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Plays the game on data with the script and checks how the run ended.
  void play_and_check(const fs::path& data, const std::string& script, const std::string& more) {
    write(dir_ / "script.txt", script);
    const int code = headless::run(
        RC_BINARY_DIR,
        "--data " + data.string() + " --script " + (dir_ / "script.txt").string() + " --shots " +
            (dir_ / "shots").string() + " --limit " + std::to_string(kLimitSeconds) + " " + more,
        dir_ / "out.txt", dir_ / "err.txt");
    const std::string err = read(dir_ / "err.txt");
    ASSERT_NE(code, -1) << "ended by a signal\n" << err;
    static const std::set<int> allowed = {0, 1, 3, 124, 255};
    EXPECT_TRUE(allowed.count(code)) << "status " << code << "\n" << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    const std::size_t last = err.rfind("game time: ");
    ASSERT_NE(last, std::string::npos) << err;
    EXPECT_EQ(err.find('\n', last), err.size() - 1) << err;
    ++runs_;
    RecordProperty("status_" + std::to_string(runs_), code);
    RecordProperty("game_ms_" + std::to_string(runs_), std::atoi(err.c_str() + last + 11));
  }

  fs::path dir_;
  int runs_ = 0;
};

// The number of the right answer of each riddle of a riddle file (1 when its line names none).
std::vector<int> right_answers(const std::string& riddles) {
  std::vector<int> out;
  std::istringstream in(riddles);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n % 2 == 0) continue;
    int commas = 0;
    std::size_t i = 0;
    while (i < line.size() && commas < 4) commas += line[i++] == ',';
    out.push_back(i < line.size() && line[i] >= '1' && line[i] <= '4' ? line[i] - '0' : 1);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Key mash: keys the game knows and keys it does not, most at its key waits, some typed ahead at
// random moments of game time, now and then a shot.

struct Weighted {
  const char* name;
  int weight;
};
constexpr Weighted kKeys[] = {
    {"Enter", 8}, {"Right", 4}, {"Left", 3},      {"Up", 1}, {"Down", 1}, {"Esc", 3},
    {"Space", 2}, {"1", 3},     {"2", 2},         {"3", 1},  {"y", 1},    {"n", 1},
    {"Y", 1},     {"Tab", 1},   {"Backspace", 1}, {"F1", 1}, {"F10", 1},  {"a", 1},
    {"#", 1},     {"~", 1},     {"0", 1},         {"9", 1},
};

// Keys that do not move the answer cursor.
constexpr const char* kIdleKeys[] = {"Up", "Down", "Space", "Tab", "a", "F1", "Backspace", "~"};

// A player who fumbles: keys the choice ignores and cursor moves before every answer, right
// answers up to a riddle of the seed's choosing (or all of them), keys typed ahead meanwhile.
std::string player_script(std::uint32_t seed, const std::vector<int>& answers) {
  std::mt19937 random(seed);
  std::string script = random() % 2 ? "key 1\nkey Space\n" : "";
  script += "key Space\n";
  const std::size_t wrong_at = random() % (answers.size() + 8);
  std::uint64_t ms = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    int cursor = 1;
    for (int n = static_cast<int>(random() % 6); n > 0; --n) {
      switch (random() % 3) {
        case 0:
          script += std::string("key ") + kIdleKeys[random() % std::size(kIdleKeys)] + "\n";
          break;
        case 1:
          script += "key Left\n";
          cursor = cursor == 1 ? 4 : cursor - 1;
          break;
        default:
          script += "key Right\n";
          cursor = cursor == 4 ? 1 : cursor + 1;
      }
    }
    if (random() % 10 == 0) {
      ms += random() % 60000;
      script +=
          "at " + std::to_string(ms) + " key " + kIdleKeys[random() % std::size(kIdleKeys)] + "\n";
    }
    const int want = i == wrong_at ? answers[i] % 4 + 1 : answers[i];
    while (cursor != want) {
      script += "key Right\n";
      cursor = cursor == 4 ? 1 : cursor + 1;
    }
    script += "key Enter\n";
  }
  return script + "key Space\nkey Enter\n";
}

std::string mash_script(std::uint32_t seed) {
  std::mt19937 random(seed);
  int total = 0;
  for (const Weighted& k : kKeys) total += k.weight;
  auto key = [&] {
    int pick = static_cast<int>(random() % static_cast<std::uint32_t>(total));
    for (const Weighted& k : kKeys) {
      if ((pick -= k.weight) < 0) return std::string(k.name);
    }
    return std::string("Enter");
  };
  std::string script;
  std::uint64_t ms = 0;
  const int lines = 100 + static_cast<int>(random() % 400);
  for (int i = 0; i < lines; ++i) {
    const std::uint32_t kind = random() % 20;
    if (kind < 3) {
      ms += random() % 30000;
      script += "at " + std::to_string(ms) + " key " + key() + "\n";
    } else if (kind == 3) {
      script += "shot s" + std::to_string(i) + "\n";
    } else {
      script += "key " + key() + "\n";
    }
  }
  return script;
}

class KeyMash : public HostileRun, public ::testing::WithParamInterface<std::uint32_t> {};

// Odd seeds mash at random, even ones fumble through the riddles; every seventh run is on a PC
// without an FM card.
TEST_P(KeyMash, EndsInOrderWithAnAllowedStatus) {
  const std::uint32_t seed = GetParam();
  const std::string script =
      seed % 2 ? mash_script(seed) : player_script(seed, right_answers(read(kData / "pass.dat")));
  play_and_check(kData, script, seed % 7 == 0 ? "--no-fm" : "");
}

// The same scripts played on a machine of the test's own, with the game in this process, the
// data the build holds: at every key wait and every shot, and once more at the end, the machine
// and the game hold what the game can reach.
class KeyMashMachine : public GameTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  static constexpr int kRiddlesInFile = 45;
  static constexpr int kLastRiddle = kRiddlesInFile - 1;  // b after the wizard's defeat
  struct LimitReached {};
  enum class End { returned, exited, ran_out_of_keys, limit };

  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(kData)) {
      const fs::path link = fs::path(data_dir()) / entry.path().filename();
      fs::remove(link);
      fs::create_symlink(entry.path(), link);
    }
  }

  // Keys and shots as the runner takes them from a script; every shot checks the machine.
  void schedule(const std::string& script) {
    std::vector<pc::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(pc::parse_script(script, commands, error)) << error;
    host().only_timed_keys_wait = true;
    for (const pc::ScriptCommand& c : commands) {
      const bool shot = c.kind == pc::ScriptCommand::Kind::shot;
      ASSERT_TRUE(shot || c.kind == pc::ScriptCommand::Kind::key) << c.line;
      if (c.timed && shot) {
        at_ms(c.ms, [this, line = c.line] { check("timed shot of line " + std::to_string(line)); });
      } else if (c.timed) {
        host().schedule_key(machine(), c.time(), c.key);
      } else {
        host().on_key_wait([this, c, shot](pc::Machine& m) {
          check_at_key_wait("key wait for line " + std::to_string(c.line));
          if (shot) return false;
          m.type(c.key);
          return true;
        });
      }
    }
    at_ms(kLimitSeconds * 1000ull, [] { throw LimitReached{}; });
  }

  End play() {
    End end = End::returned;
    status_ = run([&end] {
      try {
        game::main();
      } catch (const pc::NoKeysLeft&) {
        end = End::ran_out_of_keys;
      } catch (const LimitReached&) {
        end = End::limit;
      }
    });
    return status_ == -1 ? end : End::exited;
  }

  // The keyboard buffer's two pointers on a key of the buffer; the game's riddle counters as the
  // adventure moves them; the pages allocated at start-up, drawing on the screen.
  void check(const std::string& where) {
    SCOPED_TRACE(where);
    for (std::uint16_t pointer : {pc::bda::kKeyboardHead, pc::bda::kKeyboardTail}) {
      const std::uint16_t at = pc::bda_read16(pointer);
      EXPECT_GE(at, pc::bda::kKeyboardBuffer) << pointer;
      EXPECT_LT(at, pc::bda::kKeyboardBufferEnd) << pointer;
      EXPECT_EQ((at - pc::bda::kKeyboardBuffer) % 2, 0) << pointer;
    }
    EXPECT_GE(game::b, 0);
    EXPECT_LE(game::b, kLastRiddle);
    EXPECT_TRUE(game::kb == game::b || game::kb == game::b + 1) << game::kb << " " << game::b;
    if (game::kb > 0) {
      EXPECT_TRUE(game::ok >= 1 && game::ok <= 4) << game::ok;
    }
    EXPECT_NE(game::fp, nullptr);
    EXPECT_EQ(tessera::_page_number, 0);
    EXPECT_EQ(tessera::_last_page_number, 3);
    for (std::uint8_t p = 1; p <= 3; ++p) {
      EXPECT_NE(tessera::page_pointer(p), tessera::page_pointer(0)) << "page " << int{p};
    }
    EXPECT_EQ(machine().video_mode(), 0x13);
  }

  // At a key wait the buffer is empty. From the adventure's first wait on (its introduction,
  // page 2 newly loaded) to the last riddle's wait, page 2 holds the riddle panel unchanged.
  void check_at_key_wait(const std::string& where) {
    check(where);
    SCOPED_TRACE(where);
    EXPECT_EQ(pc::bda_read16(pc::bda::kKeyboardHead), pc::bda_read16(pc::bda::kKeyboardTail));
    if (game::ch[0] == nullptr) return;
    const std::uint8_t* page2 = tessera::page_pointer(2);
    if (panel_.empty()) panel_.assign(page2, page2 + tessera::kPageBytes);
    if (game::b < kLastRiddle) {
      EXPECT_TRUE(std::equal(panel_.begin(), panel_.end(), page2)) << "page 2 changed";
    }
  }

  int status_ = -1;
  std::vector<std::uint8_t> panel_;
};

// Each way out leaves the game where that way goes: the end of main (status 0) after the last
// riddle, the menu's quit (1), a wrong answer in a riddle in the 256-colour mode (255); or a key
// wait the script had no key for, the game as a key wait finds it.
TEST_P(KeyMashMachine, KeepsItsInvariantsAtEveryKeyWaitAndAtTheEnd) {
  const std::uint32_t seed = GetParam();
  const std::string script =
      seed % 2 ? mash_script(seed) : player_script(seed, right_answers(read(kData / "pass.dat")));
  schedule(script);
  if (HasFatalFailure()) return;
  const End end = play();
  ASSERT_NE(end, End::limit);
  if (end == End::ran_out_of_keys) {
    check("the wait the script had no key for");
    return;
  }
  ASSERT_EQ(end, End::exited) << "main returned";
  if (status_ == 0 || status_ == 1) {
    EXPECT_TRUE(machine().text_mode());
    EXPECT_EQ(game::fp, nullptr) << "the riddle file was left open";
    for (std::uint8_t p = 1; p <= 3; ++p) {
      EXPECT_EQ(tessera::page_pointer(p), tessera::page_pointer(0)) << "page " << int{p};
    }
  }
  if (status_ == 0) {
    EXPECT_EQ(game::kb, kRiddlesInFile);
    EXPECT_EQ(game::b, kLastRiddle);
    EXPECT_TRUE(stdout_text().empty());
    return;
  }
  if (status_ == 1) {
    EXPECT_EQ(stdout_text(), "Riddle Castle (c) The Riddle Castle developers\n");
    return;
  }
  ASSERT_EQ(status_, 255);
  EXPECT_EQ(game::kb, game::b + 1) << "a wrong answer ends a riddle";
  EXPECT_EQ(machine().video_mode(), 0x13);
  EXPECT_TRUE(stdout_text().empty());
}

std::vector<std::uint32_t> mash_seeds() {
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t s = 1; s <= 60; ++s) seeds.push_back(s * 7919);
  return seeds;
}
INSTANTIATE_TEST_SUITE_P(Seeds, KeyMash, ::testing::ValuesIn(mash_seeds()));
INSTANTIATE_TEST_SUITE_P(Seeds, KeyMashMachine, ::testing::ValuesIn(mash_seeds()));

// ---------------------------------------------------------------------------------------------
// Corrupted data: each data file in turn, damaged in a few ways chosen by its kind, in a copy
// of the data directory (the other files linked); then the whole game played as the intact
// riddle file answers it, the story first.

// The story, the menu, every riddle of the riddle file answered right, the key at the end.
std::string whole_game_script(const std::string& riddles) {
  std::string script = "key 1\nkey Space\nkey Space\n";
  for (int right : right_answers(riddles)) {
    for (int r = 1; r < right; ++r) script += "key Right\n";
    script += "key Enter\n";
  }
  return script + "key Space\n";
}

struct Damage {
  std::string label;
  std::string bytes;
};

// A few damages for each kind of file, each aimed at a different reader or refusal: the file
// empty, its header whole but nothing after it, a record or track cut short, a size field that
// lies, and 32 bytes set to random values. Whatever the loaders refuse or read in part, the game
// goes on with.
std::vector<Damage> damages(const std::string& name, const std::string& intact,
                            std::uint32_t seed) {
  std::vector<Damage> out = {{"empty", ""}};
  if (intact.empty()) return out;
  const auto cut = [&](std::size_t at, const std::string& why) {
    if (at < intact.size())
      out.push_back({"cut at " + std::to_string(at) + ", " + why, intact.substr(0, at)});
  };
  const auto set_bytes = [&](std::size_t at, std::size_t n, const std::string& why) {
    if (at + n > intact.size()) return;
    std::string bytes = intact;
    bytes.replace(at, n, n, '\xFF');
    out.push_back({why, bytes});
  };
  if (intact.rfind("Tessera ", 0) == 0) {
    cut(274, "the header alone");
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < 4 && 18 + i < intact.size(); ++i) {
      first |= std::uint32_t(static_cast<unsigned char>(intact[18 + i])) << (8 * i);
    }
    set_bytes(first, 4, "the first record's head all ones");
  } else if (intact.rfind("MThd", 0) == 0) {
    cut(14, "the header chunk alone");
    set_bytes(18, 4, "the first track longer than the file");
  } else if (name.ends_with(".dat")) {
    cut(intact.size() - 1, "the last line without its end");
  }
  cut(intact.size() / 2, "at the half");
  std::mt19937 random(seed);
  std::string changed = intact;
  for (int f = 0; f < 32; ++f)
    changed[random() % changed.size()] = static_cast<char>(random() % 256);
  out.push_back({"32 bytes changed", changed});
  return out;
}

class CorruptedData : public HostileRun, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorruptedData, TheWholeGameEndsInOrder) {
  const std::string name = GetParam();
  const std::string intact = read(kData / name);
  const std::string script = whole_game_script(read(kData / "pass.dat"));
  const fs::path data = dir_ / "data";
  fs::create_directory(data);
  for (const auto& entry : fs::directory_iterator(kData)) {
    if (entry.path().filename() != name)
      fs::create_symlink(entry.path(), data / entry.path().filename());
  }
  const auto seed = static_cast<std::uint32_t>(std::hash<std::string>{}(name)&0xFFFFFFFF);
  for (const Damage& damage : damages(name, intact, seed)) {
    SCOPED_TRACE(name + ", " + damage.label);
    write(data / name, damage.bytes);
    play_and_check(data, script, "");
    if (HasFatalFailure()) return;
  }
}

// The game's data files as the build holds them now; licence texts are not read by the game.
std::vector<std::string> data_files() {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(kData, ignored)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind("LICENSE", 0) != 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
INSTANTIATE_TEST_SUITE_P(Files, CorruptedData, ::testing::ValuesIn(data_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
