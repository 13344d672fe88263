/*
 * Converts between the bytes of picture, image and icon files and the structures the tool works
 * on. parse_tessera_file recognises the kind by its identification and passes the bytes to one of
 * three parsers, which check sizes before they copy. Going the other way, picture_file, image_file
 * and icon_file start from header and append the records. Pictures and images are found through a
 * table of offsets from the start of the file, while icons share one size and lie end to end after
 * the header.
 */
#include "tools/core/tessera_files.h"

#include <cstring>

#include "lib/graph.h"

namespace tools {
namespace {

// Each identification has 15 characters, padded with underscores where needed, so that with its
// terminating zero it fills exactly 16 bytes.
constexpr char kPictureId[] = "Tessera Picture";
constexpr char kImageId[] = "Tessera Image__";
constexpr char kIconId[] = "Tessera Icon___";

// Numbers are stored low byte first: 40 01 reads as 0x0140, which is 320.
std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// The top byte is widened to 32 bits before the shift, because shifting a value of 128 or more by
// 24 would not fit an int.
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t{p[3]} << 24;
}
// Overwrites two bytes that must exist already, and drops whatever lies above the low 16 bits;
// put32 relies on that for its first half.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v), out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  put16(out, at, v), put16(out, at + 2, v >> 16);
}

// The identification compares as a zero-terminated string, as the loaders do.
bool has_id(const std::vector<std::uint8_t>& bytes, const char* id) {
  return bytes.size() >= 16 && std::memcmp(bytes.data(), id, 16) == 0;
}

// Starts from zeros, so byte 16, unused table entries and the size fields of an empty icon file
// stay 0.
std::vector<std::uint8_t> header(const char* id, std::size_t count, std::size_t size) {
  std::vector<std::uint8_t> out(size, 0);
  std::memcpy(out.data(), id, 16);
  // One byte holds the count, so callers must stay within 255, and within 64 where there is an
  // offset table.
  out[17] = static_cast<std::uint8_t>(count);
  return out;
}

// The count of a picture or image file's header, at most the 64 entries of its offset table.
bool record_count(const std::vector<std::uint8_t>& bytes, const char* kind, int& count,
                  std::string& error) {
  count = bytes[17];
  if (count <= kMaxRecords) return true;
  error = std::string(kind) + " count " + std::to_string(count) + " is above 64";
  return false;
}

// Offset-table entry i, checked to leave the record's 4-byte head inside the file.
bool record_offset(const std::vector<std::uint8_t>& bytes, int i, const std::string& name,
                   std::uint32_t& offset, std::string& error) {
  // The table starts at byte 18 with 4 bytes an entry, so entry 2 is at 26. The comparison with
  // the size comes first to keep the subtraction from wrapping. In a file of 1000 bytes, offset
  // 996 passes and 997 does not.
  offset = u32(&bytes[18 + 4 * i]);
  if (offset <= bytes.size() && bytes.size() - offset >= 4) return true;
  error = name + ": offset " + std::to_string(offset) + " is past the end of the file (" +
          std::to_string(bytes.size()) + " bytes)";
  return false;
}

// Reads each record as a 4-byte head, an optional palette and then the pixels. If a record fails,
// the pictures before it remain in file, so its contents count only when the result is true.
bool parse_pictures(const std::vector<std::uint8_t>& bytes, TesseraFile& file, std::string& error) {
  const std::size_t size = bytes.size();
  int count;
  if (!record_count(bytes, "picture", count, error)) return false;
  for (int i = 0; i < count; ++i) {
    Picture p;
    const std::string name = "picture " + std::to_string(i);
    if (!record_offset(bytes, i, name, p.offset, error)) return false;
    std::size_t at = p.offset;
    p.coded_length = u16(&bytes[at]);
    p.coded = bytes[at + 2] != 0;
    p.has_palette = bytes[at + 3] != 0;
    at += 4;
    if (p.has_palette) {
      // at does not pass size here, since record_offset left room for the head; the same holds
      // after the palette, so these subtractions cannot wrap.
      if (size - at < 768) {
        error = name + ": the palette is cut short by the end of the file";
        return false;
      }
      std::memcpy(p.palette.data(), &bytes[at], 768);
      at += 768;
    }
    p.pixels.assign(kScreenPixels, 0);
    if (p.coded) {
      if (size - at < p.coded_length) {
        error = name + ": " + std::to_string(p.coded_length) +
                " bytes of coded data, the file holds " + std::to_string(size - at);
        return false;
      }
      const std::size_t drawn = tessera::decode_stream(&bytes[at], p.coded_length, p.pixels.data());
      // A stream that ends early is an error, so a partly drawn picture is not handed on.
      if (drawn < kScreenPixels) {
        error = name + ": the coded data ends after " + std::to_string(drawn) + " of 64000 pixels";
        return false;
      }
    } else {
      if (size - at < kScreenPixels) {
        error = name + ": 64000 raw pixels, the file holds " + std::to_string(size - at);
        return false;
      }
      std::memcpy(p.pixels.data(), &bytes[at], kScreenPixels);
    }
    file.pictures.push_back(std::move(p));
  }
  return true;
}

bool parse_images(const std::vector<std::uint8_t>& bytes, TesseraFile& file, std::string& error) {
  const std::size_t size = bytes.size();
  int count;
  if (!record_count(bytes, "image", count, error)) return false;
  for (int i = 0; i < count; ++i) {
    Image im;
    const std::string name = "image " + std::to_string(i);
    if (!record_offset(bytes, i, name, im.offset, error)) return false;
    im.width = u16(&bytes[im.offset]);
    im.height = u16(&bytes[im.offset + 2]);
    // Multiplied as std::size_t because two sides of 65535 would overflow an int.
    const std::size_t pixels = static_cast<std::size_t>(im.width) * im.height;
    if (pixels > kMaxBlockPixels) {
      error = name + ": " + std::to_string(im.width) + " x " + std::to_string(im.height) +
              " pixels do not fit one block of 64 KiB";
      return false;
    }
    // record_offset has made sure of the 4 bytes taken off here. An image with a side of 0 needs
    // no pixels and passes.
    if (size - im.offset - 4 < pixels) {
      error = name + ": " + std::to_string(pixels) + " pixels, the file holds " +
              std::to_string(size - im.offset - 4);
      return false;
    }
    im.pixels.assign(bytes.begin() + im.offset + 4, bytes.begin() + im.offset + 4 + pixels);
    file.images.push_back(std::move(im));
  }
  return true;
}

bool parse_icons(const std::vector<std::uint8_t>& bytes, TesseraFile& file, std::string& error) {
  if (bytes.size() < kIconHeaderBytes) {
    error = "too short for an icon file header (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  const int count = bytes[17];
  const int w = u16(&bytes[18]), h = u16(&bytes[20]);
  const std::size_t each = static_cast<std::size_t>(w) * h;
  if (each > kMaxBlockPixels) {
    error = "icons of " + std::to_string(w) + " x " + std::to_string(h) +
            " pixels do not fit one block of 64 KiB";
    return false;
  }
  const std::size_t room = bytes.size() - kIconHeaderBytes;
  // One check covers the lot: with 10 icons of 32 x 32, 10240 bytes must follow the header. Bytes
  // beyond that are ignored.
  if (each * count > room) {
    error = std::to_string(count) + " icons of " + std::to_string(w) + " x " + std::to_string(h) +
            " need " + std::to_string(each * count) + " bytes, the file holds " +
            std::to_string(room);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    Image im;
    // Worked out, not read: for 32 x 32 icons, number 3 starts 3072 bytes after the header.
    im.offset = static_cast<std::uint32_t>(kIconHeaderBytes + each * i);
    im.width = w, im.height = h;
    im.pixels.assign(bytes.begin() + im.offset, bytes.begin() + im.offset + each);
    file.images.push_back(std::move(im));
  }
  return true;
}

}  // namespace

const char* kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::kPicture:
      return "picture";
    case FileKind::kImage:
      return "image";
    case FileKind::kIcon:
      return "icon";
  }
  return "";
}

bool parse_tessera_file(const std::vector<std::uint8_t>& bytes, TesseraFile& file,
                        std::string& error) {
  // Clears what an earlier parse left, as the parsers append to the vectors.
  file = TesseraFile{};
  // Icon files have a header of their own length, which parse_icons checks, so they branch off
  // before the check for the offset table below.
  if (has_id(bytes, kIconId)) {
    file.kind = FileKind::kIcon;
    return parse_icons(bytes, file, error);
  }
  const bool picture = has_id(bytes, kPictureId), image = has_id(bytes, kImageId);
  if (!picture && !image) {
    error = "not a picture, image or icon file (no Tessera identification)";
    return false;
  }
  if (bytes.size() < kPictureHeaderBytes) {
    error = std::string("too short for ") + (picture ? "a picture" : "an image") +
            " file header (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  file.kind = picture ? FileKind::kPicture : FileKind::kImage;
  return picture ? parse_pictures(bytes, file, error) : parse_images(bytes, file, error);
}

// Also records in each Picture the offset and coding it was given, which is why the parameter is
// not const. The table has room for 64 entries and is not checked here; pack enforces that limit.
std::vector<std::uint8_t> picture_file(std::vector<Picture>& pictures) {
  std::vector<std::uint8_t> out = header(kPictureId, pictures.size(), kPictureHeaderBytes);
  std::vector<std::uint8_t> coded(tessera::kCodedBufferBytes);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Picture& p = pictures[i];
    p.offset = static_cast<std::uint32_t>(out.size());
    put32(out, 18 + 4 * i, p.offset);
    // A length of 0 means that the picture is stored raw, so the length also sets the coded flag.
    const std::uint16_t length = tessera::incode_stream(p.pixels.data(), coded.data());
    p.coded = length != 0;
    p.coded_length = length;
    // Kept as an index because resize and insert may move the buffer. A raw picture without a
    // palette takes 4 + 64000 bytes, so the next one starts 64004 further on.
    const std::size_t at = out.size();
    out.resize(at + 4);
    put16(out, at, length);
    out[at + 2] = p.coded ? 1 : 0;
    out[at + 3] = p.has_palette ? 1 : 0;
    if (p.has_palette) out.insert(out.end(), p.palette.begin(), p.palette.end());
    if (p.coded)
      out.insert(out.end(), coded.begin(), coded.begin() + length);
    else
      out.insert(out.end(), p.pixels.begin(), p.pixels.end());
  }
  return out;
}

// A record is width, height and raw pixels, without flags or a palette. As with pictures, the
// caller keeps the count within the table.
std::vector<std::uint8_t> image_file(const std::vector<Image>& images) {
  std::vector<std::uint8_t> out = header(kImageId, images.size(), kPictureHeaderBytes);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& im = images[i];
    put32(out, 18 + 4 * i, static_cast<std::uint32_t>(out.size()));
    const std::size_t at = out.size();
    out.resize(at + 4);
    put16(out, at, im.width);
    put16(out, at + 2, im.height);
    out.insert(out.end(), im.pixels.begin(), im.pixels.end());
  }
  return out;
}

// Takes the size from the first icon and appends the pixels without any head, so icons of another
// size would shift the ones after them; pack refuses such a mix.
std::vector<std::uint8_t> icon_file(const std::vector<Image>& icons) {
  std::vector<std::uint8_t> out = header(kIconId, icons.size(), kIconHeaderBytes);
  if (!icons.empty()) put16(out, 18, icons[0].width), put16(out, 20, icons[0].height);
  for (const Image& im : icons) out.insert(out.end(), im.pixels.begin(), im.pixels.end());
  return out;
}

}  // namespace tools
