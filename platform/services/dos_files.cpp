/*
 * Gives programs two kinds of file over the host's stdio: text files read line by line through a
 * pointer, and raw files reached by an integer handle. Both are opened in binary mode after the
 * name is matched without regard to case. Open files are kept in the machine's state, and a
 * pointer or handle is looked up there before its stream is touched, so an unknown one is refused.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/machine/machine_state.h"

namespace pc {

namespace {

// Kept for the whole process, not in the machine's state like the open files.
std::string installed_fonts;

// DOS hands out 0 to 4 to the standard devices.
constexpr int kFirstHandle = 5;

// Programs read their data files in pieces of a few KB (a frame, a picture's record): one host
// read fills this much.
constexpr std::size_t kReadBufferBytes = 65536;

// Null covers both a handle out of range and a slot whose file was closed. Handle 5 is slot 0;
// handle 4 gives index -1 and is refused.
std::FILE* raw_file(MachineState& s, int handle) {
  const long index = long(handle) - kFirstHandle;
  if (index < 0 || index >= long(s.raw_files.size())) return nullptr;
  return s.raw_files[std::size_t(index)];
}

// Takes the lowest closed slot before growing the table: with 5 and 6 open, closing 5 makes the
// next open return 5. Both vectors grow together, so one index serves both.
int add_raw(MachineState& s, std::FILE* file, bool writable) {
  if (file == nullptr) return -1;
  for (std::size_t i = 0; i < s.raw_files.size(); ++i) {
    if (s.raw_files[i] == nullptr) {
      s.raw_files[i] = file;
      s.raw_writable[i] = writable;
      return int(i) + kFirstHandle;
    }
  }
  s.raw_files.push_back(file);
  s.raw_writable.push_back(writable);
  return int(s.raw_files.size() - 1) + kFirstHandle;
}

// Does no range check: call it only after raw_file has returned a stream for the handle.
bool is_writable(MachineState& s, int handle) {
  return s.raw_writable[std::size_t(handle - kFirstHandle)];
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// DOS file names ignore case: the name itself when it exists, otherwise the file of the same
// directory whose name matches it but for ASCII case (the first in byte order, should the host
// hold several), otherwise the name as given. The directories on the way are taken as given.
std::string dos_name(const char* name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path(name);
  if (fs::exists(path, error) || !path.has_filename()) return name;
  // A bare name has no parent to list, so "." is searched; the result is joined to the empty
  // parent, giving README.TXT rather than ./README.TXT.
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().string();
  std::string found;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (!same_ignoring_case(candidate, wanted) || !it->is_regular_file(error)) continue;
    // Directory order is unspecified, so keeping the smallest name makes the choice repeatable.
    if (found.empty() || candidate < found) found = candidate;
  }
  return found.empty() ? std::string(name) : (path.parent_path() / found).string();
}

// With mode "wb" the match means that creating data.dat truncates an existing DATA.DAT instead of
// adding a second file.
std::FILE* open_file(const char* name, const char* mode) {
  return std::fopen(dos_name(name).c_str(), mode);
}

}  // namespace

bool file_exists(const char* name) {
  std::error_code error;
  return name != nullptr && std::filesystem::is_regular_file(dos_name(name), error);
}

TextFile* text_open(const char* name) {
  MachineState& s = state();
  if (name == nullptr) return nullptr;
  std::FILE* file = open_file(name, "rb");
  if (file == nullptr) return nullptr;
  auto* text = new TextFile{file};
  s.text_files.push_back(text);
  return text;
}

char* text_gets(char* buffer, int size, TextFile* file) {
  MachineState& s = state();
  if (buffer == nullptr || file == nullptr || size < 1) return nullptr;
  if (std::find(s.text_files.begin(), s.text_files.end(), file) == s.text_files.end())
    return nullptr;
  std::FILE* f = file->file;
  int n = 0;
  int c = 0;
  // One byte is kept for the terminator. For "AB\r\nC", size 10 gives "AB\n"; size 3 gives "AB"
  // and the next call "\n".
  while (n < size - 1) {
    c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // A lone CR stays in the line, and the byte after it goes back for the next read.
        std::ungetc(next, f);
      }
    }
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  // Nothing read means end of file or a read error; size 1 leaves no room to read and returns an
  // empty string instead.
  if (n == 0 && size > 1) return nullptr;
  buffer[n] = '\0';
  return buffer;
}

void text_close(TextFile* file) {
  MachineState& s = state();
  auto it = std::find(s.text_files.begin(), s.text_files.end(), file);
  if (it == s.text_files.end()) return;
  std::fclose(file->file);
  delete file;
  s.text_files.erase(it);
}

void set_installed_fonts_folder(const char* folder) {
  installed_fonts = folder != nullptr ? folder : "";
}

const char* installed_fonts_folder() {
  return installed_fonts.c_str();
}

int raw_open(const char* name) {
  MachineState& s = state();
  if (name == nullptr) return -1;
  std::FILE* file = open_file(name, "rb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IOFBF, kReadBufferBytes);
  return add_raw(s, file, false);
}

int raw_create(const char* name) {
  MachineState& s = state();
  return name ? add_raw(s, open_file(name, "wb"), true) : -1;
}

long raw_read(int handle, void* buffer, std::size_t count) {
  MachineState& s = state();
  std::FILE* f = raw_file(s, handle);
  // Handles go one way: files from raw_create can't be read, and those from raw_open can't be
  // written.
  if (f == nullptr || is_writable(s, handle)) return -1;
  if (count == 0) return 0;
  if (buffer == nullptr) return -1;
  return long(std::fread(buffer, 1, count, f));
}

long raw_write(int handle, const void* buffer, std::size_t count) {
  MachineState& s = state();
  std::FILE* f = raw_file(s, handle);
  if (f == nullptr || !is_writable(s, handle)) return -1;
  if (count == 0) return 0;
  if (buffer == nullptr) return -1;
  return long(std::fwrite(buffer, 1, count, f));
}

long raw_seek(int handle, long offset_from_start) {
  MachineState& s = state();
  std::FILE* f = raw_file(s, handle);
  if (f == nullptr || offset_from_start < 0) return -1;
  if (std::fseek(f, offset_from_start, SEEK_SET) != 0) return -1;
  return std::ftell(f);
}

long raw_length(int handle) {
  MachineState& s = state();
  std::FILE* f = raw_file(s, handle);
  if (f == nullptr) return -1;
  // The length is found by seeking to the end, so the position is saved and put back for the next
  // read or write.
  const long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return length;
}

int raw_close(int handle) {
  MachineState& s = state();
  std::FILE* f = raw_file(s, handle);
  if (f == nullptr) return -1;
  std::fclose(f);
  // The slot is emptied, not erased, so the other handles keep their numbers.
  s.raw_files[std::size_t(handle - kFirstHandle)] = nullptr;
  return 0;
}

}  // namespace pc
