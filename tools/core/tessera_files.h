#pragma once
// The library's picture, image and icon files, read with every offset and size checked
// against the file's bytes, and written from pixels.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr std::size_t kPictureHeaderBytes = 274;
inline constexpr std::size_t kIconHeaderBytes = 22;
inline constexpr int kMaxRecords = 64;
inline constexpr int kScreenWidth = 320, kScreenHeight = 200;
inline constexpr std::size_t kScreenPixels = 64000;
inline constexpr std::size_t kMaxBlockPixels = 65531;  // width x height + 4 within 64 KiB

enum class FileKind { kPicture, kImage, kIcon };

struct Picture {
  std::uint32_t offset = 0;
  bool coded = false;
  std::uint16_t coded_length = 0;
  bool has_palette = false;
  std::array<std::uint8_t, 768> palette{};
  std::vector<std::uint8_t> pixels;  // 64000
};

struct Image {
  std::uint32_t offset = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

struct TesseraFile {
  FileKind kind = FileKind::kPicture;
  std::vector<Picture> pictures;
  std::vector<Image> images;  // the images, or the icons of an icon file
};

// False with a one-line reason when the bytes are not a well-formed file of one of the kinds.
bool parse_tessera_file(const std::vector<std::uint8_t>& bytes, TesseraFile& file,
                        std::string& error);

// Each picture is stored coded when that is smaller, raw otherwise; its palette only when
// has_palette is set. At most 64 pictures or images.
std::vector<std::uint8_t> picture_file(std::vector<Picture>& pictures);
std::vector<std::uint8_t> image_file(const std::vector<Image>& images);
// All icons one size; at most 255.
std::vector<std::uint8_t> icon_file(const std::vector<Image>& icons);

const char* kind_name(FileKind kind);

}  // namespace tools
