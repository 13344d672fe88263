/*
 * Serves buffered text files by pointer and raw files by small integer handle, both over C
 * streams. The open streams are kept in the machine state: a list of text files, and two parallel
 * vectors holding each raw stream and whether it is writable. Calls look their argument up there
 * first, so an unknown pointer or handle yields a failure value or is ignored.
 */
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

#include "platform/machine_state.h"

namespace pc {

namespace {

// DOS hands out 0 to 4 to the standard devices.
constexpr int kFirstHandle = 5;

// Handle 5 is slot 0. Null covers both a handle out of range and a slot already closed.
std::FILE* raw_file(MachineState& s, int handle) {
  const long index = long(handle) - kFirstHandle;
  if (index < 0 || index >= long(s.raw_files.size())) return nullptr;
  return s.raw_files[std::size_t(index)];
}

// Takes the lowest free slot before growing the vectors: with 5, 6 and 7 open, closing 6 makes the
// next open return 6. A null file gives -1, so callers can pass the result of fopen directly.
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

}  // namespace

TextFile* text_open(const char* name) {
  MachineState& s = state();
  if (name == nullptr) return nullptr;
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return nullptr;
  auto* text = new TextFile{file};
  s.text_files.push_back(text);
  return text;
}

char* text_gets(char* buffer, int size, TextFile* file) {
  MachineState& s = state();
  if (buffer == nullptr || file == nullptr || size < 1) return nullptr;
  // Compares pointers only, so a file already closed is refused without being dereferenced.
  if (std::find(s.text_files.begin(), s.text_files.end(), file) == s.text_files.end())
    return nullptr;
  std::FILE* f = file->file;
  int n = 0;
  int c = 0;
  while (n < size - 1) {
    c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // A CR not followed by LF stays in the text, and the character read ahead goes back for
        // the next turn.
        std::ungetc(next, f);
      }
    }
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  // Nothing read means the end of the file, except at size 1, where there was no room to read and
  // the result is an empty string.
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

int raw_open(const char* name) {
  MachineState& s = state();
  return name ? add_raw(s, std::fopen(name, "rb"), false) : -1;
}

int raw_create(const char* name) {
  MachineState& s = state();
  return name ? add_raw(s, std::fopen(name, "wb"), true) : -1;
}

long raw_read(int handle, void* buffer, std::size_t count) {
  MachineState& s = state();
  std::FILE* f = raw_file(s, handle);
  if (f == nullptr || is_writable(s, handle)) return -1;
  // Tested before the buffer, so a null buffer is accepted when nothing is to be transferred.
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
  // The position is saved and restored, so asking for the length does not disturb later reads or
  // writes.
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
