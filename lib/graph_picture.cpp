#include <cstring>

#include "lib/graph.h"
#include "lib/page.h"
#include "lib/palette.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace tessera {
namespace {

constexpr char kIdentification[16] = "Tessera Picture";
constexpr std::size_t kHeaderBytes = 274;
constexpr std::size_t kCountAt = 17;
constexpr std::size_t kOffsetsAt = 18;
constexpr std::uint8_t kMaxPictures = 64;
// Two bytes a pixel at worst (literal groups of one).
constexpr std::size_t kLongestStream = 2 * kPagePixels;

std::size_t bytes_read(long got) {
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t smaller(std::size_t a, std::size_t b) {
  return a < b ? a : b;
}

// The palette of a record cut short in the file: the entries it does not reach keep what the
// display shows.
void show_palette(int handle) {
  std::uint8_t colours[kPaletteBytes];
  const std::size_t got = bytes_read(pc::raw_read(handle, colours, sizeof colours));
  if (got < sizeof colours) {
    std::uint8_t shown[kPaletteBytes];
    fix_palette_array(shown, 0, 256);
    std::memcpy(colours + got, shown + got, sizeof colours - got);
  }
  change_palette(colours);
}

}  // namespace

void decode_picture(const std::uint8_t* data, std::uint8_t page) {
  // The stream's length is not known here: the pixel count alone ends it.
  decode_stream(data, kLongestStream, page_pointer(page));
}

std::uint16_t incode_picture(std::uint8_t** buffer, std::uint8_t page) {
  auto* coded = static_cast<std::uint8_t*>(pc::far_alloc(kCodedBufferBytes));
  if (coded == nullptr) return 0;
  *buffer = coded;
  return incode_stream(page_pointer(page), coded);
}

std::uint8_t load_picture(const char* name, std::uint8_t index) {
  const int handle = pc::raw_open(name);
  if (handle < 0) return kPictureNoFile;
  // Bytes a short file does not hold read as 0.
  std::uint8_t header[kHeaderBytes] = {};
  const std::size_t header_read = bytes_read(pc::raw_read(handle, header, sizeof header));
  std::uint8_t status = kPictureDrawn;
  std::uint8_t head[kPictureHeadBytes] = {};
  std::uint8_t* coded = nullptr;
  std::size_t coded_length = 0;
  if (std::memcmp(header, kIdentification, sizeof kIdentification) != 0) {
    status = kPictureNotPicture;
  } else if (index >= header[kCountAt] || index >= kMaxPictures ||
             header_read < kOffsetsAt + 4 * (index + 1u)) {
    // An offset that the file does not hold names no record.
    status = kPictureNoIndex;
  } else {
    const std::uint8_t* entry = header + kOffsetsAt + 4 * index;
    const long offset = entry[0] | entry[1] << 8 | entry[2] << 16 | long{entry[3]} << 24;
    // A record whose head is not in the file is no picture of it.
    if (pc::raw_seek(handle, offset) != offset ||
        bytes_read(pc::raw_read(handle, head, sizeof head)) < sizeof head) {
      status = kPictureNoIndex;
    } else if (head[kPictureCodedAt] != 0) {
      coded_length = head[kPictureCodedLengthAt] | head[kPictureCodedLengthAt + 1] << 8;
      // Taken before the palette changes, so that a refusal changes nothing.
      if (coded_length > 0) {
        coded = static_cast<std::uint8_t*>(pc::far_alloc(coded_length));
        if (coded == nullptr) status = kPictureNoMemory;
      }
    }
  }
  if (status != kPictureDrawn) {
    pc::raw_close(handle);
    return status;
  }
  if (head[kPicturePaletteAt] != 0) show_palette(handle);
  std::uint8_t* page = page_pointer(_page_number);
  if (head[kPictureCodedAt] != 0) {
    if (coded != nullptr) {
      decode_stream(coded, bytes_read(pc::raw_read(handle, coded, coded_length)), page);
      pc::far_free(coded);
    }
  } else {
    pc::raw_read(handle, page, kPagePixels);
  }
  pc::raw_close(handle);
  return kPictureDrawn;
}

std::uint8_t pic_data_load(const char* name) {
  const int handle = pc::raw_open(name);
  if (handle < 0) return kPictureNoFile;
  const long length = pc::raw_length(handle);
  // The file holds at most 65535 bytes; longer ones are read that far.
  const std::size_t size = length <= 0 ? 0 : smaller(static_cast<std::size_t>(length), 65535);
  std::uint8_t* data = nullptr;
  if (size > 0) {
    data = static_cast<std::uint8_t*>(pc::far_alloc(size));
    if (data == nullptr) {
      pc::raw_close(handle);
      return kPictureNoMemory;
    }
  }
  const std::size_t got = size > 0 ? bytes_read(pc::raw_read(handle, data, size)) : 0;
  pc::raw_close(handle);
  decode_pcx_stream(data, got, page_pointer(_page_number));
  pc::far_free(data);
  return kPictureDrawn;
}

}  // namespace tessera
