#pragma once
#include "platform/requires_cxx20.h"
// The standard file services. Names are opened relative to the current directory and, as on
// DOS, regardless of case: a name that does not exist as given opens the file of its directory
// whose name matches it but for ASCII case (raw_create too writes that file rather than make a
// second one). The directories on the way are taken as given.
#include <cstddef>
#include <cstdint>

namespace pc {

// True when `name` names a regular file under the rule above, as text_open and raw_open find it.
bool file_exists(const char* name);

// The folder of the library's installed fonts, where the library reads a font file that a
// program does not ship; "" when there is none. The host's entry names it, as installed.
void set_installed_fonts_folder(const char* folder);
const char* installed_fonts_folder();

// Buffered text file, read-only, text mode: CR LF reads as LF.
struct TextFile;
TextFile* text_open(const char* name);  // null when it cannot be opened
// As fgets: reads at most size - 1 characters, up to and including a newline, and a zero byte.
// Returns buffer, or null at the end of the file (buffer then unchanged).
char* text_gets(char* buffer, int size, TextFile* file);
void text_close(TextFile* file);

// Raw files: bytes unchanged. Handles are small non-negative numbers; -1 reports failure.
int raw_open(const char* name);    // read-only
int raw_create(const char* name);  // created or truncated, write-only
// Bytes transferred (fewer at the end of the file), -1 on a bad handle.
long raw_read(int handle, void* buffer, std::size_t count);
long raw_write(int handle, const void* buffer, std::size_t count);
long raw_seek(int handle, long offset_from_start);  // new position, -1 on failure
long raw_length(int handle);                        // bytes in the file, -1 on a bad handle
int raw_close(int handle);                          // 0, or -1 on a bad handle

}  // namespace pc
