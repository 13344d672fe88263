// Raw palette files, palette-set files and overlay-table files.
#include <cstring>

#include "lib/coder.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace tessera {
namespace {

// Fifteen characters and the closing zero fill the 16 bytes, and read_header compares the zero
// too, so a longer name with the same beginning does not match.
constexpr char kIdentification[16] = "Tessera OverLab";
constexpr std::size_t kSetHeaderBytes = 18;
constexpr std::size_t kSetCountAt = 17;
constexpr std::size_t kOverlabHeaderBytes = 20;
constexpr std::size_t kCodedLengthAt = 17;
constexpr std::size_t kCodedFlagAt = 19;

// A failed read gives a negative count; turned into zero here, as a plain cast would make it a
// huge length.
std::size_t bytes_read(long got) {
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Reads the header (what the file lacks stays zero); false when it is not an overlay file.
bool read_header(int handle, std::uint8_t* header, std::size_t bytes) {
  std::memset(header, 0, bytes);
  pc::raw_read(handle, header, bytes);
  return std::memcmp(header, kIdentification, sizeof kIdentification) == 0;
}

// Lets a refusal close the handle and give its status in one return statement.
std::uint8_t closing(int handle, std::uint8_t status) {
  pc::raw_close(handle);
  return status;
}

}  // namespace

// The file is the bare colour bytes with no identification before them, while load_palette demands
// one. When the file cannot be created, nothing is written.
void write_palette(const char* name) {
  std::uint8_t colours[kPaletteBytes];
  fix_palette_array(colours, 0, 256);
  const int handle = pc::raw_create(name);
  if (handle < 0) return;
  pc::raw_write(handle, colours, sizeof colours);
  pc::raw_close(handle);
}

std::uint8_t load_palette(const char* name, std::uint16_t index) {
  const int handle = pc::raw_open(name);
  if (handle < 0) return kPaletteFileNoFile;
  std::uint8_t header[kSetHeaderBytes];
  if (!read_header(handle, header, sizeof header)) return closing(handle, kPaletteFileNotOverLab);
  // A file that ends after its identification has a count of zero, from the cleared header, so
  // every index is refused.
  if (index >= header[kSetCountAt]) return closing(handle, kPaletteFileNoIndex);
  std::uint8_t colours[kPaletteBytes];
  // Filled first, so that after a failed seek or a short read change_palette still gets defined
  // bytes.
  fix_palette_array(colours, 0, 256);
  // Palettes follow the header without gaps: index 2 begins at 18 + 2 * kPaletteBytes.
  if (pc::raw_seek(handle, static_cast<long>(kSetHeaderBytes + kPaletteBytes * index)) >= 0) {
    pc::raw_read(handle, colours, sizeof colours);
  }
  pc::raw_close(handle);
  change_palette(colours);
  return kPaletteFileDone;
}

std::uint8_t load_overlab(const char* name, std::uint16_t page, std::uint8_t* palette,
                          std::uint8_t* table) {
  const int handle = pc::raw_open(name);
  if (handle < 0) return kPaletteFileNoFile;
  std::uint8_t header[kOverlabHeaderBytes];
  if (!read_header(handle, header, sizeof header)) return closing(handle, kPaletteFileNotOverLab);
  const bool coded = header[kCodedFlagAt] != 0;
  // Low byte first: 0x34 then 0x12 is a length of 0x1234.
  const std::size_t coded_length = header[kCodedLengthAt] | header[kCodedLengthAt + 1] << 8;
  // Taken before anything is changed, so that a refusal leaves the caller's arrays alone.
  std::uint8_t* data = nullptr;
  if (coded && coded_length != 0) {
    data = static_cast<std::uint8_t*>(pc::far_alloc(coded_length));
    if (data == nullptr) return closing(handle, kPaletteFileNoMemory);
  }
  // There is no seek here, so the reads must keep the file's order: palette, table, pixels.
  pc::raw_read(handle, palette, kPaletteBytes);
  pc::raw_read(handle, table, kPaletteBytes);
  std::uint8_t* pixels = page_pointer(page > 3 ? 0 : static_cast<std::uint8_t>(page));
  if (coded) {
    if (data != nullptr) {
      // The decoder gets the count really read, not the length in the header, so a shortened file
      // never makes it use unfilled buffer bytes.
      decode_stream(data, bytes_read(pc::raw_read(handle, data, coded_length)), pixels);
      pc::far_free(data);
    }
  } else {
    pc::raw_read(handle, pixels, kPagePixels);
  }
  return closing(handle, kPaletteFileDone);
}

}  // namespace tessera
