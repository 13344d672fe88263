// The file services and the far heap.
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/memory.h"
#include "tests/support/machine_fixture.h"

namespace {

using FilesTest = MachineTest;

// A missing file gives the single entry "<no file>", which keeps it apart from an empty file,
// whose result has no entries at all.
std::vector<std::string> read_lines(const char* name, int size) {
  std::vector<std::string> lines;
  pc::TextFile* f = pc::text_open(name);
  if (f == nullptr) return {"<no file>"};
  // The buffer starts without a single zero byte and is one longer than the size passed on, so a
  // line ends where it should only if text_gets writes its own terminator within the size.
  std::vector<char> buffer(std::size_t(size) + 1, '\x7F');
  while (pc::text_gets(buffer.data(), size, f) != nullptr) lines.emplace_back(buffer.data());
  pc::text_close(f);
  return lines;
}

// As with fgets, a size of 4 leaves room for three characters and the terminator: "abcdefgh\r\n"
// comes back as "abc", "def" and "gh\n". With "abc\r\n" the first call is full before the line
// end, so the second returns "\n" alone. A carriage return with no line feed after it stays in the
// text.
TEST_F(FilesTest, TextModeReadsLinesAsFgetsWithCrLfAsLf) {
  const struct {
    std::string bytes;
    int size;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", 256, {"one\n", "two\n"}},
      {"one\ntwo", 256, {"one\n", "two"}},
      {"a\rb\r\n\r\n", 256, {"a\rb\n", "\n"}},
      {"abcdefgh\r\n", 4, {"abc", "def", "gh\n"}},
      {"abc\r\n", 4, {"abc", "\n"}},
      {"", 256, {}},
      {std::string(300, 'x') + "\n", 256, {std::string(255, 'x'), std::string(45, 'x') + "\n"}},
  };
  for (const auto& c : cases) {
    write_file("t.txt", c.bytes);
    // Only the first 20 bytes go into the failure message, which keeps the 300-character case
    // readable.
    EXPECT_EQ(read_lines("t.txt", c.size), c.lines) << c.bytes.substr(0, 20);
  }
}

TEST_F(FilesTest, EndOfFileLeavesTheBufferUnchanged) {
  write_file("t.txt", "x\n");
  pc::TextFile* f = pc::text_open("t.txt");
  ASSERT_NE(f, nullptr);
  char buffer[16];
  ASSERT_NE(pc::text_gets(buffer, sizeof buffer, f), nullptr);
  // The line just read is replaced by a marker, so that even a terminator written at the end of
  // the file would show.
  std::strcpy(buffer, "kept");
  EXPECT_EQ(pc::text_gets(buffer, sizeof buffer, f), nullptr);
  EXPECT_STREQ(buffer, "kept");
  pc::text_close(f);
  EXPECT_EQ(pc::text_open("missing.txt"), nullptr);
}

TEST_F(FilesTest, RawFilesKeepTheirBytes) {
  // The length is given explicitly because the data holds a zero byte, where a plain C string
  // would stop. 0x1A is the DOS end-of-file character, which must not end a raw read.
  const std::string bytes("a\r\nb\0\x1a\xff", 7);
  write_file("r.bin", bytes);
  const int h = pc::raw_open("r.bin");
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::raw_length(h), 7);
  char buffer[16] = {};
  EXPECT_EQ(pc::raw_read(h, buffer, sizeof buffer), 7);  // fewer at the end
  EXPECT_EQ(std::string(buffer, 7), bytes);
  // Offset 4 is the zero byte, so the two bytes read next are 0 and 0x1A, and the second lands in
  // buffer[1].
  EXPECT_EQ(pc::raw_seek(h, 4), 4);
  EXPECT_EQ(pc::raw_read(h, buffer, 2), 2);
  EXPECT_EQ(buffer[1], '\x1a');
  EXPECT_EQ(pc::raw_read(h, buffer, 0), 0);
  EXPECT_EQ(pc::raw_write(h, "x", 1), -1);  // read-only
  EXPECT_EQ(pc::raw_close(h), 0);
  EXPECT_EQ(pc::raw_open("missing.bin"), -1);
}

TEST_F(FilesTest, CreatedFilesTakeWrites) {
  const int h = pc::raw_create("w.bin");
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::raw_write(h, "abc\n", 4), 4);
  // The null pointer is never meant to be written to: the handle has to refuse the read first.
  EXPECT_EQ(pc::raw_read(h, nullptr, 1), -1);  // write-only
  EXPECT_EQ(pc::raw_close(h), 0);
  // Opened again for its length: 4 bytes means the "\n" was stored as it is and not widened to a
  // CR LF pair, which would make 5.
  const int r = pc::raw_open("w.bin");
  EXPECT_EQ(pc::raw_length(r), 4);
  pc::raw_close(r);
}

TEST_F(FilesTest, NamesOpenRegardlessOfCaseAsOnDos) {
  write_file("menu.gpg", "lower");
  // This file and the next differ only in case, so the test needs a host file system that keeps
  // such names apart.
  write_file("Both.txt", "mixed");
  write_file("BOTH.TXT", "upper");
  // Written before "Ab.dat", so a lookup that went by age would find "second". In byte order 'A'
  // (0x41) comes before 'a' (0x61), which makes "Ab.dat" the right match.
  write_file("aB.dat", "second");
  write_file("Ab.dat", "first");
  std::filesystem::create_directory(data_dir() + "/sub");
  write_file("sub/Song.Mdi", "in sub");
  // A directory that matches "dir.gpg" when case is ignored; opening that name must still fail.
  std::filesystem::create_directory(data_dir() + "/DIR.GPG");
  auto raw = [](const char* name) {
    const int h = pc::raw_open(name);
    if (h < 0) return std::string("<no file>");
    char buffer[16] = {};
    const long n = pc::raw_read(h, buffer, sizeof buffer);
    pc::raw_close(h);
    return std::string(buffer, std::size_t(n));
  };
  // The exact name first; of several matches the first in byte order (capitals sort first).
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"MENU.GPG", "lower"},    {"Menu.gpg", "lower"},      {"menu.gpg", "lower"},
      {"both.txt", "upper"},    {"BOTH.TXT", "upper"},      {"Both.txt", "mixed"},
      {"AB.DAT", "first"},      {"sub/SONG.MDI", "in sub"}, {"SUB/song.mdi", "<no file>"},
      {"menu.gp", "<no file>"}, {"dir.gpg", "<no file>"},   {"", "<no file>"},
  };
  // Case is ignored in the file's own name but not in the directory before it: "sub/SONG.MDI" is
  // found, "SUB/song.mdi" is not. "menu.gp" shows that the beginning of a name is no match.
  for (const auto& c : cases) EXPECT_EQ(raw(c.name), c.bytes) << c.name;
  EXPECT_EQ(read_lines("Menu.GPG", 16), std::vector<std::string>{"lower"});
  // Created over the file that is there, not beside it.
  const int h = pc::raw_create("MENU.GPG");
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::raw_write(h, "new", 3), 3);
  pc::raw_close(h);
  // The old content must be gone: "new" written over the start of "lower" without emptying the
  // file would read "newer".
  EXPECT_EQ(raw("menu.gpg"), "new");
  EXPECT_FALSE(std::filesystem::exists(data_dir() + "/MENU.GPG"));
}

TEST_F(FilesTest, BadHandlesReportFailure) {
  char buffer[4];
  // No file has been opened in this test yet, so each of these numbers must be refused, including
  // the low ones that DOS gives to its standard handles.
  for (int h : {-1, 0, 4, 5, 99, 1 << 30}) {
    EXPECT_EQ(pc::raw_read(h, buffer, 4), -1) << h;
    EXPECT_EQ(pc::raw_write(h, buffer, 4), -1) << h;
    EXPECT_EQ(pc::raw_seek(h, 0), -1) << h;
    EXPECT_EQ(pc::raw_length(h), -1) << h;
    EXPECT_EQ(pc::raw_close(h), -1) << h;
  }
  write_file("r.bin", "abc");
  const int h = pc::raw_open("r.bin");
  // A refused seek leaves the handle open, as the successful close after it shows.
  EXPECT_EQ(pc::raw_seek(h, -1), -1);
  EXPECT_EQ(pc::raw_close(h), 0);
  EXPECT_EQ(pc::raw_close(h), -1);  // closed twice
}

using HeapTest = MachineTest;

TEST_F(HeapTest, BlocksUpTo64KWithinTheLimit) {
  set_heap_limit(100000);
  // This request would fit under the limit of 100000; it fails on the size of a single block
  // alone.
  EXPECT_EQ(pc::far_alloc(pc::kMaxFarBlock + 1), nullptr);
  void* a = pc::far_alloc(pc::kMaxFarBlock);
  ASSERT_NE(a, nullptr);
  // Filling the whole block shows that all of it is there to be written, up to its last byte.
  std::memset(a, 1, pc::kMaxFarBlock);
  EXPECT_EQ(pc::far_alloc(40000), nullptr);  // over the limit
  void* b = pc::far_alloc(30000);
  EXPECT_NE(b, nullptr);
  // The count is the sum of the sizes asked for, with nothing added for bookkeeping and nothing
  // left behind by the two refused requests.
  EXPECT_EQ(machine().heap_used(), pc::kMaxFarBlock + 30000);
  pc::far_free(a);
  EXPECT_NE(pc::far_alloc(40000), nullptr);  // freed room is used again; the machine frees it
  pc::far_free(b);
  pc::far_free(nullptr);
}

TEST_F(HeapTest, TheNextAllocationCanBeMadeToFail) {
  // The failure is used up by one call: the first 16 bytes are refused and the same request
  // straight after succeeds.
  fail_next_alloc();
  EXPECT_EQ(pc::far_alloc(16), nullptr);
  void* block = pc::far_alloc(16);
  EXPECT_NE(block, nullptr);
  pc::far_free(block);
  pc::far_free(block);  // a second free releases nothing
  int local = 0;
  pc::far_free(&local);  // nor does a block that is not the heap's
  // Had the second free or the foreign pointer been subtracted as well, the count would not come
  // out at zero.
  EXPECT_EQ(machine().heap_used(), 0u);
}

}  // namespace
