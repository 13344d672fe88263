// The headless runner: its script language and its runs of a small program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/shared/script.h"
#include "hosts/virtual/runner.h"
#include "platform/bios.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "tests/support/scratch.h"
#include "tests/support/shots.h"

namespace fs = std::filesystem;

namespace {

// Tests the headless runner at two levels: pc::parse_script on script text alone, and
// pc::run_headless in this process, with a small function standing where the game would be. Those
// functions turn what they saw of keys and time into output, colours and an exit status.
// RunnerTest::run passes them on with a command line and returns the status and both captured
// streams, and the tests then read any shots, trace or WAV from the scratch directory. The script
// helper writes one fixed file, so a script has to be run before the next one is written.
TEST(RunnerScript, ParsesCommandsKeysAndComments) {
  std::vector<pc::ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(
      pc::parse_script("# a comment\n"
                       "key Enter\n"
                       "  shot title   # after a command\n"
                       "\n"
                       "at 1500 key Left\n"
                       "at 20 shot mid\n"
                       "key #\n"
                       "key A\r\n",
                       commands, error))
      << error;
  // The comment line and the empty line make no command. A # standing where a key's name is due is
  // the key, while the one after "shot title" starts a comment.
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[0].kind, pc::ScriptCommand::Kind::key);
  EXPECT_EQ(commands[0].key, (pc::Key{0x1C}));
  EXPECT_EQ(commands[1].name, "title");
  EXPECT_EQ(commands[1].line, 3);
  EXPECT_TRUE(commands[2].timed);
  EXPECT_EQ(commands[2].ms, 1500u);
  EXPECT_EQ(commands[2].key, (pc::Key{0x4B, true}));
  EXPECT_EQ(commands[3].kind, pc::ScriptCommand::Kind::shot);
  // # and A both need shift, which is the third field here; a plain Enter or Left leaves it false.
  EXPECT_EQ(commands[4].key, (pc::Key{0x04, false, true}));
  EXPECT_EQ(commands[5].key, (pc::Key{0x1E, false, true}));
}

TEST(RunnerScript, PressesReleasesAndClosingAtMicroseconds) {
  std::vector<pc::ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(
      pc::parse_script("at 12345.678 down Left\n"
                       "at 12401.002 up A\n"
                       "at 20.5 down KP7\n"
                       "at 30000 close\n",
                       commands, error))
      << error;
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].kind, pc::ScriptCommand::Kind::down);
  // Microseconds are the exact time and milliseconds the whole part, cut and not rounded:
  // 12345.678 gives 12345678 and 12345.
  EXPECT_EQ(commands[0].us, 12345678u);
  EXPECT_EQ(commands[0].ms, 12345u);
  EXPECT_EQ(commands[0].key, (pc::Key{0x4B, true}));
  EXPECT_EQ(commands[1].kind, pc::ScriptCommand::Kind::up);
  EXPECT_EQ(commands[1].us, 12401002u);
  // The same name after key gives the shift flag as well, as the test above shows for A.
  EXPECT_EQ(commands[1].key, (pc::Key{0x1E})) << "a release is of the key alone";
  // The decimals are a fraction, not a count: .5 is 500 us, so 20.5 gives 20500. This time is also
  // earlier than the line before it, and the parser takes the lines in any order of time.
  EXPECT_EQ(commands[2].us, 20500u);
  // The keypad's 7 has no extended flag, unlike Left above.
  EXPECT_EQ(commands[2].key, (pc::Key{0x47}));
  EXPECT_EQ(commands[3].kind, pc::ScriptCommand::Kind::close);
  EXPECT_EQ(commands[3].time(), pc::MachineTime::from_ms(30000));
}

// A time needs digits on both sides of its point and at most three decimals. Presses, releases and
// closing exist only with a time, while key and shot may stand without one.
TEST(RunnerScript, BadLinesAreReportedWithTheirNumber) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"key Enter\njump 3\n", "script line 2: unknown command 'jump'"},
      {"key Return\n", "script line 1: unknown key name 'Return'"},
      {"\n\nkey\n", "script line 3: key needs a name"},
      {"at key Enter\n", "script line 1: at needs milliseconds"},
      {"at -5 key Enter\n", "script line 1: at needs milliseconds"},
      {"at 5\n", "script line 1: at MS needs"},
      {"at 5 wait\n", "script line 1: unknown command 'wait'"},
      {"key a b\n", "script line 1: unexpected 'b'"},
      {"shot a/b\n", "script line 1: a shot's name"},
      {"key F13\n", "script line 1: unknown key name 'F13'"},
      {"at 123456789012 key a\n", "script line 1: at needs milliseconds"},
      {"down Left\n", "script line 1: down needs at MS before it"},
      {"close\n", "script line 1: close needs at MS before it"},
      {"at 5 close now\n", "script line 1: unexpected 'now'"},
      {"at 5 up\n", "script line 1: up needs a name"},
      {"at 5.1234 key a\n", "script line 1: at needs milliseconds"},
      {"at 5. key a\n", "script line 1: at needs milliseconds"},
      {"at .5 key a\n", "script line 1: at needs milliseconds"},
  };
  for (const auto& c : cases) {
    std::vector<pc::ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(pc::parse_script(c.text, commands, error)) << c.text;
    // rfind from position 0 matches only at the start, so a message in the table may be cut short
    // but must begin with the right line number.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

// Small programs for the runner to run.
void echo_keys() {
  pc::bios_set_video_mode(0x13);
  for (;;) {
    // The BIOS returns the scan code in the high byte and the character in the low one, so Enter's
    // 0x1C0D becomes 0x0D.
    const char c = char(pc::bios_read_key() & 0xFF);
    if (c == 'q') {
      pc::bios_set_video_mode(3);
      pc::write_stdout("bye\n");
      // Does not return, which is what ends the endless loop. 7 is none of the statuses the runner
      // gives by itself in these tests: 0, 2, 3 and 124.
      pc::exit_process(7);
    }
    const char text[2] = {c, 0};
    pc::write_stdout(text);
  }
}

// Reads keys until q; exits with how many came before it, the last one's character on stdout.
void counts_keys() {
  for (int n = 0;; ++n) {
    const char c = char(pc::bios_read_key() & 0xFF);
    if (c == 'q') pc::exit_process(n);
    // A key without a character, such as Left, makes this an empty string: it is counted in n but
    // prints nothing.
    const char text[2] = {c, 0};
    pc::write_stdout(text);
  }
}

// Ends without exit_process, so the status has to come from the runner. Its "done" also shows
// whether the program ran at all.
void returns_at_once() {
  pc::write_stdout("done\n");
}

// Never asks for a key and never exits, so that only a limit can end the run.
void waits_forever() {
  for (;;) pc::delay(100);
}

// Counts the keys that arrive in the buffer while it waits, without reading them.
void counts_typed_ahead() {
  // Keys timed within this second pile up in the buffer; one timed later is missed.
  pc::delay(1000);
  int waiting = 0;
  // Asking before each read keeps bios_read_key from waiting, so an empty buffer ends the count
  // and not the run.
  while (pc::bios_key_waiting()) {
    pc::bios_read_key();
    ++waiting;
  }
  pc::write_stdout(std::to_string(waiting).c_str());
  pc::sound(440);
  pc::delay(10);
  pc::nosound();
  pc::exit_process(waiting);
}

// The whole screen in colour c, a grey of c's low six bits.
void paint(std::uint8_t c) {
  // The index goes out first, then red, green and blue in turn through the data port, six bits
  // each: for 'a', 97, that is 33 three times.
  pc::outportb(0x3C8, c);
  for (int k = 0; k < 3; ++k) pc::outportb(0x3C9, c & 63);
  // One byte a pixel in mode 0x13, each holding the colour's index: 64000 bytes.
  std::memset(pc::video_memory(), c, 320 * 200);
}

// Shows each key read as a screen of its colour, starting in colour 1; busy for a second after
// an a; q ends in text mode.
void paints_keys() {
  pc::bios_set_video_mode(0x13);
  // Gives the first key wait a known screen, before any key has been read.
  paint(1);
  for (;;) {
    const char c = char(pc::bios_read_key() & 0xFF);
    if (c == 'q') {
      pc::bios_set_video_mode(3);
      pc::write_stdout("bye\n");
      pc::exit_process(0);
    }
    paint(std::uint8_t(c));
    // Keys that come in this second are read only after it, so there is no key wait between a and
    // the next key.
    if (c == 'a') pc::delay(1000);
  }
}

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() { fs::create_directory(dir_ / "data"); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Overwrites script.txt on each call and returns its path. The stream is a temporary, closed at
  // the end of its statement, so the text is on disk before the path is handed out.
  std::string script(const std::string& text) const {
    std::ofstream(path("script.txt")) << text;
    return path("script.txt");
  }

  struct Result {
    int status;
    std::string out, err;
  };
  Result run(std::vector<std::string> args, void (*entry)()) {
    // The runner gets its arguments as main would, with the program's name in front.
    args.insert(args.begin(), "riddle-castle-headless");
    std::vector<const char*> argv;
    // These pointers lead into the strings of args, which must not change until the runner has
    // returned.
    for (const auto& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A program's exit_process ends only this call, with its status as the result; the test
    // process goes on.
    const int status = pc::run_headless(int(argv.size()), argv.data(), entry);
    std::string out = testing::internal::GetCapturedStdout();
    // Both captures have to be ended before the next run, as gtest allows one at a time for each
    // stream.
    return {status, out, testing::internal::GetCapturedStderr()};
  }

  scratch::Dir dir_{"rc-runner"};
};

TEST_F(RunnerTest, KeysAreTypedAtKeyWaitsAndTheStatusIsTheProgramsOwn) {
  const auto r = run({"--script", script("key h\nkey i\nkey q\n")}, echo_keys);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, "hibye\n");
  // The time is the last line and has a single digit: typing keys at the waits costs next to no
  // machine time.
  EXPECT_EQ(r.err.rfind("game time: "), r.err.size() - std::string("game time: 0 ms\n").size());
}

TEST_F(RunnerTest, AProgramThatReturnsExitsWithZero) {
  const auto r = run({}, returns_at_once);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "done\n");
  EXPECT_EQ(r.err, "game time: 0 ms\n");
}

TEST_F(RunnerTest, RunningOutOfKeysExitsWithThree) {
  const auto r = run({"--script", script("key a\n")}, echo_keys);
  // The runner's own status for a wait that nothing in the script can end.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "a");
  EXPECT_NE(r.err.find("waits for a key at 0 ms and the script has none left"), std::string::npos);
}

TEST_F(RunnerTest, TimedKeysArriveWhateverTheProgramDoesAndWaitsJumpToThem) {
  const auto r =
      run({"--script", script("at 200 key a\nat 900 key b\nat 1500 key c\n")}, counts_typed_ahead);
  // The keys at 200 and 900 ms fall within the program's wait of 1000 ms; the one at 1500 does
  // not.
  EXPECT_EQ(r.status, 2);  // c came after the program looked
  EXPECT_EQ(r.out, "2");
  // This program is already waiting for a key, so machine time goes straight to 5000 ms.
  const auto timed = run({"--script", script("at 5000 key q\n")}, echo_keys);
  EXPECT_EQ(timed.status, 7);
  EXPECT_NE(timed.err.find("game time: 5000 ms"), std::string::npos);
}

TEST_F(RunnerTest, HeldKeysRepeatOnlyAsTheScriptSaysAndClosingEndsWithZero) {
  // Held for two seconds: one press, no repeats of the machine's own; shift held around a letter.
  const auto held = run({"--script", script("at 100.5 down Left\nat 2100 up Left\n"
                                            "at 2200 down LeftShift\nat 2201 down h\n"
                                            "at 2202 up h\nat 2203 up LeftShift\n"
                                            "at 2500.25 down q\n")},
                        counts_keys);
  // The shift press is no key of its own to the BIOS; it only turns h into H. The final q is not
  // counted.
  EXPECT_EQ(held.status, 2) << "Left once, H";
  EXPECT_EQ(held.out, "H");
  // The close still to come keeps the second wait from ending with status 3. Its 3000.125 ms are
  // reported as 3000.
  const auto closed = run({"--script", script("key a\nat 3000.125 close\n")}, echo_keys);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.out, "a");
  EXPECT_NE(closed.err.find("game time: 3000 ms"), std::string::npos) << closed.err;
}

TEST_F(RunnerTest, TheLimitStopsTheProgramWith124) {
  const auto r = run({"--limit", "2.5"}, waits_forever);
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("game time: 2500 ms"), std::string::npos);
}

TEST_F(RunnerTest, TraceShotsAndWavAreWritten) {
  const auto r = run({"--script", script("shot first\nkey x\nat 10 shot timed\nat 20 key q\n"),
                      "--shots", path("shots"), "--trace", path("trace.txt"), "--wav",
                      path("out.wav"), "--data", path("data")},
                     echo_keys);
  EXPECT_EQ(r.status, 7);
  EXPECT_TRUE(fs::exists(path("shots/first.png")));
  EXPECT_TRUE(fs::exists(path("shots/timed.png")));
  // The first byte of a PNG file is not a letter, so the name is looked for from the second.
  EXPECT_EQ(scratch::read(path("shots/first.png")).substr(1, 3), "PNG");
  std::istringstream trace(scratch::read(path("trace.txt")));
  std::vector<std::string> events;
  std::uint64_t us, last = 0;
  std::string event;
  // Reading the number stops at the space after it, so each event keeps that space in front. A
  // line without a number ends the loop, and the comparison of the whole list would then fail.
  while (trace >> us && std::getline(trace, event)) {
    events.push_back(event);
    EXPECT_GE(us, last);
    last = us;
  }
  EXPECT_EQ(events, (std::vector<std::string>{" mode 0x13", " mode 0x03", " exit 7"}));
  // The exit comes after the q typed at 20 ms, which is 20000 us.
  EXPECT_GE(last, 20000u);
  const std::string wav = scratch::read(path("out.wav"));
  // The size of a plain WAV header; it also keeps the substr calls below within the string, as
  // they throw beyond its end.
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
}

TEST_F(RunnerTest, ShotsKeepTheirPlaceAmongTimedKeysAndThoseLeftShowTheLastScreen) {
  const auto r = run({"--script",
                      script("shot start\n"    // the wait at 0
                             "at 100 key a\n"  // read at once, then a busy second
                             "shot busy\n"     // no wait before b: taken as b comes
                             "at 200 key b\n"
                             "shot after-b\n"  // the wait after the busy second
                             "at 1500 key q\n"
                             "shot end\n"  // no wait after q: the last screen
                             "at 999999 shot late\n"),
                      "--shots", path("shots")},
                     paints_keys);
  EXPECT_EQ(r.status, 0) << r.err;
  const struct {
    const char* shot;
    char colour;
  } grey[] = {{"start", 1}, {"busy", 'a'}, {"after-b", 'b'}};
  for (const auto& g : grey) {
    const auto shot = shots::read(path("shots/") + g.shot + ".png");
    ASSERT_FALSE(shot.empty()) << g.shot;
    // One pixel and its first component are enough, as paint fills the screen with a grey. The
    // colour is cut to six bits as paint does it.
    EXPECT_EQ(int(shots::at(shot, 160, 100)[0]), int(pc::dac_to_8bit(g.colour & 63))) << g.shot;
  }
  // q has set text mode before the exit, so these two are read at a text screen's size, 640 by
  // 400. The shot timed at 999999 ms does not hold the run open until then.
  for (const char* text : {"end", "late"}) {
    EXPECT_FALSE(shots::read(path("shots/") + text + ".png", 640, 400).empty()) << text;
  }
  // Shots behind a key the program never read show the last screen too.
  const auto keys = run(
      {"--script", script("key q\nshot after-q\nkey x\nshot after-x\n"), "--shots", path("more")},
      paints_keys);
  // A key left unread when the program exits is no error.
  EXPECT_EQ(keys.status, 0);
  for (const char* text : {"after-q", "after-x"}) {
    EXPECT_FALSE(shots::read(path("more/") + text + ".png", 640, 400).empty()) << text;
  }
}

TEST_F(RunnerTest, AFailedWriteIsSaidAndTheStatusStaysTheProgramsOwn) {
  // A full device takes the WAV and the trace; a directory stands where the shot would go.
  fs::create_directories(path("shots/first.png"));
  // All three outputs fail in one run, and the program must still get its keys, print its text and
  // end with its own 7.
  const auto r = run({"--script", script("shot first\nkey x\nat 10 key q\n"), "--shots",
                      path("shots"), "--wav", "/dev/full", "--trace", "/dev/full"},
                     echo_keys);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, "xbye\n");
  EXPECT_NE(r.err.find(path("shots/first.png") + ": cannot be written"), std::string::npos)
      << r.err;
  const std::string full = "cannot write /dev/full: No space left on device\n";
  // The WAV and the trace give the same message, so the second search starts one character after
  // the first hit; a single message would not pass.
  const std::size_t first = r.err.find(full);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_NE(r.err.find(full, first + 1), std::string::npos) << r.err;  // the WAV and the trace
  EXPECT_NE(r.err.find("game time: 10 ms"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, TheSpeakerReachesTheTraceAndTheWav) {
  const auto r = run({"--script", script("at 100 key a\n"), "--trace", path("trace.txt"), "--wav",
                      path("out.wav")},
                     counts_typed_ahead);
  // The status is the number of keys found waiting: the one a.
  EXPECT_EQ(r.status, 1);
  const std::string trace = scratch::read(path("trace.txt"));
  EXPECT_NE(trace.find(" tone 440\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" tone off\n"), std::string::npos) << trace;
  // The wait of 1000 ms and the tone of 10 ms make about 100426 bytes after the header. The 200
  // bytes of tolerance are 100 samples, about 2 ms.
  const std::string wav = scratch::read(path("out.wav"));
  // 1.01 s of game time at 49716 samples a second, two bytes each.
  EXPECT_NEAR(double(wav.size() - 44), 2.0 * 1.01 * 49716, 200.0);
}

TEST_F(RunnerTest, BadInputExitsWithTwoBeforeTheProgramStarts) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--script", "/nonexistent/script.txt"}, "cannot read the script"},
      {{"--script", "/"}, "cannot read the script /: it is a directory"},
      {{"--script", "/dev/null"}, "cannot read the script /dev/null: it is not a regular file"},
      {{"--data", "/nonexistent/data"}, "no data directory"},
      {{"--script", ""}, "--script needs a value"},
      {{"--limit", "soon"}, "--limit takes seconds"},
      {{"--limit", "99999999999"}, "--limit takes seconds"},
      {{"--limit", "1.2345"}, "--limit takes seconds"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--script", "@bad"}, "script line 2: unknown key name 'Return'"},
  };
  // Taken by value, as the table is const and the placeholder in the arguments is replaced below.
  for (auto c : cases) {
    for (auto& a : c.args) {
      // The first line is good and only the second bad, so the whole script has to be checked
      // before the program starts.
      if (a == "@bad") a = script("key Enter\nkey Return\n");
    }
    const auto r = run(c.args, returns_at_once);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;  // the program never ran
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // This line closes a run, so its absence shows that none was begun.
    EXPECT_EQ(r.err.find("game time:"), std::string::npos) << r.err;
  }
}

TEST_F(RunnerTest, HelpDescribesTheCommandLine) {
  const auto r = run({"--help"}, returns_at_once);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--limit SECONDS"), std::string::npos);
}

// What the help says holds: each option it names is taken, each key name it lists parses.
TEST_F(RunnerTest, EveryOptionAndKeyNameOfTheHelpIsAccepted) {
  const std::string help = run({"--help"}, returns_at_once).out;
  const struct {
    const char* option;
    std::vector<std::string> args;
  } options[] = {
      {"--data DIR", {"--data", path("data")}},
      {"--script FILE", {"--script", script("key q\n")}},
      {"--shots DIR", {"--shots", path("shots")}},
      {"--wav FILE", {"--wav", path("out.wav")}},
      {"--trace FILE", {"--trace", path("trace.txt")}},
      {"--no-fm", {"--no-fm"}},
      {"--limit SECONDS", {"--limit", "1.5"}},
  };
  // Each option is looked up in the help as it is written there, with the name of its value, and
  // then used in a run of its own.
  for (const auto& o : options) {
    EXPECT_NE(help.find(o.option), std::string::npos) << o.option;
    EXPECT_EQ(run(o.args, returns_at_once).status, 0) << o.option;
  }
  std::string names = "Enter Esc Space Backspace Tab Left Right Up Down";
  // Looked for before the rest is added: the help must hold these names in this order with single
  // spaces, while the function keys and characters are only tried in the parser.
  EXPECT_NE(help.find(names), std::string::npos) << help;
  for (int f = 1; f <= 10; ++f) names += " F" + std::to_string(f);
  // All printable ASCII characters but the space, which could not be told from a separator and
  // goes by the name Space. This takes in #, which must parse as a key here too.
  for (char c = '!'; c <= '~'; ++c) names += std::string(" ") + c;
  std::istringstream words(names);
  std::string name;
  while (words >> name) {
    std::vector<pc::ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(pc::parse_script("key " + name + "\n", commands, error)) << error;
    // Success alone would not do: a name taken for a comment or skipped could leave no command.
    EXPECT_EQ(commands.size(), 1u) << name;
  }
}

}  // namespace
