/*
 * Implements the tessera command line: it packs PNGs into picture, image, icon and FLI files,
 * lists and unpacks the first three, and draws fonts on sheets. run_tessera finds the command in a
 * table, has parse_options fill an Options from the remaining arguments and hands it with a
 * Context to the command's function. The packers turn PNG pixels into colour indices through one
 * loaded palette and write their output last, once the inputs have passed the checks. Messages go
 * into the caller's two strings, and the result is the exit status: 0 for done, 1 for failed work,
 * 2 for wrong usage.
 */
#include "tools/core/tessera_cli.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "lib/palette.h"
#include "riddle_castle_version.h"
#include "tools/core/colour_map.h"
#include "tools/core/faces.h"
#include "tools/core/fli_writer.h"
#include "tools/core/han_font.h"
#include "tools/core/host_files.h"
#include "tools/core/johab.h"
#include "tools/core/png_io.h"
#include "tools/core/tessera_files.h"

namespace tools {
namespace {

constexpr const char* kUsage =
    "usage: tessera COMMAND [OPTIONS] ARGS...\n"
    "commands:\n"
    "  pack-pictures OUT.gpg IN.png...  320 x 200 pictures, raw or coded, whichever is smaller\n"
    "  pack-images OUT.img IN.png...    images of any size (at most 64)\n"
    "  pack-icons OUT IN.png...         icons, all of one size\n"
    "  unpack FILE DIR                  one PNG per picture, image or icon\n"
    "  pack-fli OUT.fli IN...           an FLI animation, a frame per PNG or picture\n"
    "  list FILE                        what a picture, image or icon file holds\n"
    "  font-sheet FILE.FNT OUT.png      all glyphs of a font file on one sheet\n"
    "`tessera COMMAND --help` describes a command; `tessera --version` tells the version.\n";

constexpr const char* kMappingHelp =
    "  --palette FILE   map colours to this 768-byte palette (components 0 to 63)\n"
    "                   instead of the library's default palette\n"
    "  --dither MODE    none (nearest colour, the default), ordered (4 x 4 pattern) or\n"
    "                   diffuse (error diffusion)\n"
    "Pixels with alpha below 128 become colour 255, the transparent colour; opaque pixels\n"
    "take the nearest of colours 0 to 254.\n";

// One set shared by the commands. parse_options refuses options that a command does not allow, so
// the fields belonging to others keep the defaults given here.
struct Options {
  std::vector<std::string> args;  // the positional ones
  std::string palette_path;
  Dither dither = Dither::kNone;
  bool with_palette = false;
  bool help = false;
  int scale = 2;
  int speed = 5;
  std::string text;
  bool common = false;
  std::string english_path;
};

// Refers to the caller's strings, which must outlive it. fail returns its status so that a command
// can end with `return c.fail(...)`; wrong usage passes 2 in place of the default 1.
struct Context {
  std::string& out;
  std::string& err;
  int fail(const std::string& message, int status = 1) {
    err += "tessera: " + message + "\n";
    return status;
  }
};

bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::string text;
  if (!read_whole_file(path, text, error)) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                std::string& error) {
  return write_whole_file(path, bytes.data(), bytes.size(), error);
}

// Parses the options a command takes; false with a message on anything else.
bool parse_options(const std::vector<std::string>& args, const std::string& allowed, Options& o,
                   std::string& error) {
  // Starts at 1, as args[0] is the command. An option given twice keeps its last value.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so that the loop does not see it as a
    // positional one. The value is taken as it stands, even when it begins with --.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      // Only noted here: a wrong option further along still fails before the help is shown.
      o.help = true;
    } else if (a.rfind("--", 0) == 0 && allowed.find(a + " ") == std::string::npos) {
      // The search includes the space that ends a name in the allowed list, so --pal does not pass
      // as the beginning of --palette.
      error = "unknown option " + a + " for " + args[0];
      return false;
    } else if (a == "--palette") {
      if (!value(o.palette_path)) return false;
    } else if (a == "--dither") {
      std::string mode;
      if (!value(mode)) return false;
      if (!parse_dither(mode, o.dither)) {
        error = "unknown dithering " + mode + " (none, ordered or diffuse)";
        return false;
      }
    } else if (a == "--with-palette") {
      o.with_palette = true;
    } else if (a == "--scale") {
      std::string s;
      if (!value(s)) return false;
      // atoi yields 0 for text that does not begin with a number, and the range check refuses
      // that.
      o.scale = std::atoi(s.c_str());
      if (o.scale < 1 || o.scale > 8) {
        error = "--scale takes 1 to 8";
        return false;
      }
    } else if (a == "--speed") {
      std::string s;
      if (!value(s)) return false;
      char* end = nullptr;
      // end must reach the terminating zero, so 5x is refused; an empty string would pass that
      // test and has one of its own. A number too large for long comes back as the limit of long
      // and falls out of range.
      const long speed = std::strtol(s.c_str(), &end, 10);
      if (s.empty() || *end != 0 || speed < 0 || speed > 65535) {
        error = "--speed takes 0 to 65535";
        return false;
      }
      o.speed = static_cast<int>(speed);
    } else if (a == "--text") {
      if (!value(o.text)) return false;
    } else if (a == "--common") {
      o.common = true;
    } else if (a == "--english") {
      if (!value(o.english_path)) return false;
    } else {
      // An argument with a single dash, other than -h, lands here too, so a file name may begin
      // with one.
      o.args.push_back(a);
    }
  }
  return true;
}

// Changes palette only on success. Of a longer file the first 768 bytes count and the rest is
// ignored. Components above 63 are refused, so a palette of 8-bit components does not pass
// unnoticed once it has a value beyond that.
bool load_palette(const Options& o, std::array<std::uint8_t, 768>& palette, std::string& error) {
  if (o.palette_path.empty()) {
    std::memcpy(palette.data(), tessera::default_palette, 768);
    return true;
  }
  std::vector<std::uint8_t> bytes;
  if (!read_file(o.palette_path, bytes, error)) return false;
  if (bytes.size() < 768) {
    error = o.palette_path + ": a palette needs 768 bytes, the file holds " +
            std::to_string(bytes.size());
    return false;
  }
  for (std::size_t i = 0; i < 768; ++i)
    if (bytes[i] > 63) {
      error = o.palette_path + ": byte " + std::to_string(i) + " is " + std::to_string(bytes[i]) +
              ", above the largest component 63";
      return false;
    }
  std::memcpy(palette.data(), bytes.data(), 768);
  return true;
}

std::string pack_help(FileKind kind, const char* cmd) {
  std::string help = std::string("usage: tessera ") + cmd + " [OPTIONS] OUT IN.png...\n";
  if (kind == FileKind::kPicture)
    help +=
        "Packs 320 x 200 PNGs into a picture file, at most 64; each picture is stored\n"
        "coded when that is smaller than its 64000 raw bytes.\n"
        "  --with-palette   store the palette with every picture (the loader then sets it)\n";
  else if (kind == FileKind::kImage)
    help +=
        "Packs PNGs of any size (width x height at most 65531) into an image file,\n"
        "at most 64.\n";
  else
    help +=
        "Packs PNGs of one size (width x height at most 65531) into an icon file,\n"
        "at most 255.\n";
  return help + kMappingHelp;
}

// What is wrong with the size of a PNG for the file; empty when it fits.
std::string wrong_size(FileKind kind, const std::string& path, const Rgba& rgba,
                       const std::vector<Image>& images) {
  if (kind == FileKind::kPicture && (rgba.width != kScreenWidth || rgba.height != kScreenHeight))
    return path + ": a picture is 320 x 200, this PNG is " + std::to_string(rgba.width) + " x " +
           std::to_string(rgba.height);
  // Multiplied as size_t, so the product is not computed in int. 256 x 255 makes 65280 pixels and
  // fits, 256 x 256 makes 65536 and does not. Pictures have already been held to their exact size.
  if (static_cast<std::size_t>(rgba.width) * rgba.height > kMaxBlockPixels &&
      kind != FileKind::kPicture)
    return path + ": " + std::to_string(rgba.width) + " x " + std::to_string(rgba.height) +
           " pixels do not fit one block (at most 65531)";
  // images holds the inputs accepted before this one, so the first icon sets the size for the
  // rest.
  if (kind == FileKind::kIcon && !images.empty() &&
      (rgba.width != images[0].width || rgba.height != images[0].height))
    return path + ": icons share one size, " + std::to_string(images[0].width) + " x " +
           std::to_string(images[0].height) + ", this PNG is " + std::to_string(rgba.width) +
           " x " + std::to_string(rgba.height);
  return {};
}

// Serves the three PNG packers, which differ in their limits, size rules and output format. A
// failure at any input returns before write_file, so an existing output file stays as it was.
int pack(Context& c, const Options& o, FileKind kind) {
  const char* cmd = kind == FileKind::kPicture ? "pack-pictures"
                    : kind == FileKind::kImage ? "pack-images"
                                               : "pack-icons";
  if (o.help) {
    c.out += pack_help(kind, cmd);
    return 0;
  }
  if (o.args.size() < 2) return c.fail(std::string(cmd) + ": needs OUT and at least one PNG", 2);
  const std::size_t limit = kind == FileKind::kIcon ? 255 : kMaxRecords;
  // The first argument is the output file, so there is one input fewer than there are arguments.
  if (o.args.size() - 1 > limit)
    return c.fail(std::string(cmd) + ": " + std::to_string(o.args.size() - 1) +
                  " inputs, a file holds at most " + std::to_string(limit));
  std::array<std::uint8_t, 768> palette;
  std::string error;
  if (!load_palette(o, palette, error)) return c.fail(error);

  std::vector<Picture> pictures;
  std::vector<Image> images;
  for (std::size_t i = 1; i < o.args.size(); ++i) {
    const std::string& path = o.args[i];
    Rgba rgba;
    if (!read_png(path, rgba, error)) return c.fail(error);
    const std::string wrong = wrong_size(kind, path, rgba, images);
    if (!wrong.empty()) return c.fail(wrong);
    std::vector<std::uint8_t> indices = map_colours(rgba, palette.data(), o.dither);
    if (kind == FileKind::kPicture) {
      Picture p;
      p.pixels = std::move(indices);
      // The palette put beside the pixels is the one they were mapped to, so the indices keep
      // their colours; the flag records whether --with-palette asked for it to be stored.
      p.has_palette = o.with_palette;
      p.palette = palette;
      pictures.push_back(std::move(p));
    } else {
      Image im;
      im.width = rgba.width, im.height = rgba.height;
      im.pixels = std::move(indices);
      images.push_back(std::move(im));
    }
  }
  // Only one of the two vectors has been filled; icons share images with the image files.
  const std::vector<std::uint8_t> bytes = kind == FileKind::kPicture ? picture_file(pictures)
                                          : kind == FileKind::kImage ? image_file(images)
                                                                     : icon_file(images);
  if (!write_file(o.args[0], bytes, error)) return c.fail(error);
  return 0;
}

// Takes PNGs and picture files in any mix and tells them apart by their first bytes, not by their
// names. The frames gather in memory in the order of the arguments, and the output is written at
// the end.
int pack_fli(Context& c, const Options& o) {
  if (o.help) {
    c.out +=
        "usage: tessera pack-fli [--speed N] [OPTIONS] OUT.fli IN...\n"
        "Writes an FLI animation, one frame per 320 x 200 PNG and one per picture of each\n"
        "picture file given, in order. Each frame is stored whole, run-length coded or raw,\n"
        "with a colour chunk where the palette changes: a picture's own palette, otherwise\n"
        "the default palette or the one given.\n"
        "  --speed N        the frame delay in 1/70 s, 0 to 65535 (default 5); the player\n"
        "                   waits N x 15 ms\n";
    c.out += kMappingHelp;
    return 0;
  }
  if (o.args.size() < 2) return c.fail("pack-fli: needs OUT.fli and at least one input", 2);
  std::array<std::uint8_t, 768> palette;
  std::string error;
  if (!load_palette(o, palette, error)) return c.fail(error);
  std::vector<FliFrame> frames;
  for (std::size_t i = 1; i < o.args.size(); ++i) {
    const std::string& path = o.args[i];
    std::vector<std::uint8_t> bytes;
    if (!read_file(path, bytes, error)) return c.fail(error);
    // sizeof counts the terminating zero, so the comparison covers 16 bytes and wants a zero after
    // the text.
    static constexpr char kPictureId[] = "Tessera Picture";
    if (bytes.size() >= sizeof kPictureId &&
        std::memcmp(bytes.data(), kPictureId, sizeof kPictureId) == 0) {
      TesseraFile file;
      if (!parse_tessera_file(bytes, file, error)) return c.fail(path + ": " + error);
      // These pixels are indices already and are taken over as they are, so --dither has no effect
      // on them. A picture without a palette of its own gets the loaded one.
      for (const Picture& p : file.pictures)
        frames.push_back({p.pixels, p.has_palette ? p.palette : palette});
      continue;
    }
    Rgba rgba;
    // read_png opens the file itself; the bytes read above served only to tell its kind.
    if (!read_png(path, rgba, error)) return c.fail(error);
    if (rgba.width != kScreenWidth || rgba.height != kScreenHeight)
      return c.fail(path + ": a frame is 320 x 200, this PNG is " + std::to_string(rgba.width) +
                    " x " + std::to_string(rgba.height));
    frames.push_back({map_colours(rgba, palette.data(), o.dither), palette});
  }
  // An FLI header counts its frames in 16 bits.
  if (frames.size() > 65535) return c.fail("pack-fli: more than 65535 frames");
  // The cast loses nothing, as parse_options keeps speed within 0 to 65535.
  const std::vector<std::uint8_t> bytes = fli_file(frames, static_cast<std::uint16_t>(o.speed));
  if (!write_file(o.args[0], bytes, error)) return c.fail(error);
  return 0;
}

// The message of read_file goes out unchanged, as the host file errors name their path; only the
// parser's gets the path put in front.
bool load_tessera(const std::string& path, TesseraFile& file, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!read_file(path, bytes, error)) return false;
  if (!parse_tessera_file(bytes, file, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Writes a line for the file and then one for each picture or image. Icons need no lines of their
// own, as they share one size.
int list(Context& c, const Options& o) {
  if (o.help) {
    c.out += "usage: tessera list FILE\nDescribes what a picture, image or icon file holds.\n";
    return 0;
  }
  if (o.args.size() != 1) return c.fail("list: needs one FILE", 2);
  TesseraFile file;
  std::string error;
  if (!load_tessera(o.args[0], file, error)) return c.fail(error);
  char line[160];
  if (file.kind == FileKind::kPicture) {
    std::snprintf(line, sizeof line, "%s: picture file, %zu picture%s\n", o.args[0].c_str(),
                  file.pictures.size(), file.pictures.size() == 1 ? "" : "s");
    c.out += line;
    for (std::size_t i = 0; i < file.pictures.size(); ++i) {
      const Picture& p = file.pictures[i];
      if (p.coded)
        std::snprintf(line, sizeof line, "  %2zu: at %u, 320 x 200, coded in %u bytes, %s\n", i,
                      p.offset, p.coded_length, p.has_palette ? "with palette" : "no palette");
      else
        std::snprintf(line, sizeof line, "  %2zu: at %u, 320 x 200, raw, %s\n", i, p.offset,
                      p.has_palette ? "with palette" : "no palette");
      c.out += line;
    }
  } else if (file.kind == FileKind::kImage) {
    std::snprintf(line, sizeof line, "%s: image file, %zu image%s\n", o.args[0].c_str(),
                  file.images.size(), file.images.size() == 1 ? "" : "s");
    c.out += line;
    for (std::size_t i = 0; i < file.images.size(); ++i) {
      std::snprintf(line, sizeof line, "  %2zu: at %u, %d x %d\n", i, file.images[i].offset,
                    file.images[i].width, file.images[i].height);
      c.out += line;
    }
  } else {
    // A file without icons has no first one to take the size from and is shown as 0 x 0.
    const int w = file.images.empty() ? 0 : file.images[0].width;
    const int h = file.images.empty() ? 0 : file.images[0].height;
    std::snprintf(line, sizeof line, "%s: icon file, %zu icon%s of %d x %d\n", o.args[0].c_str(),
                  file.images.size(), file.images.size() == 1 ? "" : "s", w, h);
    c.out += line;
  }
  return 0;
}

// Parses the file before making the directory, so a file that cannot be read leaves nothing
// behind. The PNGs are then written one by one, and a failure leaves the earlier ones in place.
int unpack(Context& c, const Options& o) {
  if (o.help) {
    c.out +=
        "usage: tessera unpack [--palette FILE] FILE DIR\n"
        "Writes one PNG per picture, image or icon into DIR (made when missing), named\n"
        "after FILE: NAME_00.png, NAME_01.png, ... Pictures with a palette of their own are\n"
        "drawn in it, everything else in the default palette or the one given; colour 255\n"
        "becomes transparent.\n";
    return 0;
  }
  if (o.args.size() != 2) return c.fail("unpack: needs FILE and DIR", 2);
  std::array<std::uint8_t, 768> palette;
  std::string error;
  if (!load_palette(o, palette, error)) return c.fail(error);
  TesseraFile file;
  if (!load_tessera(o.args[0], file, error)) return c.fail(error);
  std::error_code ec;
  // ec is not looked at: what counts is whether a directory stands there afterwards, made just now
  // or before.
  std::filesystem::create_directories(o.args[1], ec);
  if (!std::filesystem::is_directory(o.args[1]))
    return c.fail(o.args[1] + ": cannot be made a directory");
  const std::string stem = std::filesystem::path(o.args[0]).stem().string();
  // The number takes at least two digits and grows when it must: index 2 of A.gpg gives A_02.png,
  // index 100 gives A_100.png.
  auto name = [&](std::size_t i) {
    char n[16];
    std::snprintf(n, sizeof n, "_%02zu.png", i);
    return (std::filesystem::path(o.args[1]) / (stem + n)).string();
  };
  for (std::size_t i = 0; i < file.pictures.size(); ++i) {
    const Picture& p = file.pictures[i];
    const Rgba rgba = indices_to_rgba(p.pixels.data(), kScreenWidth, kScreenHeight,
                                      p.has_palette ? p.palette.data() : palette.data());
    if (!write_png(name(i), rgba, error)) return c.fail(error);
  }
  for (std::size_t i = 0; i < file.images.size(); ++i) {
    const Image& im = file.images[i];
    const Rgba rgba = indices_to_rgba(im.pixels.data(), im.width, im.height, palette.data());
    // An entry without pixels is reported and skipped, but the command still succeeds. Names go by
    // index, so its number is missing among the files.
    if (im.width == 0 || im.height == 0) {
      c.err += "tessera: " + o.args[0] + ": " + kind_name(file.kind) + " " + std::to_string(i) +
               " has no pixels, no PNG written\n";
      continue;
    }
    if (!write_png(name(i), rgba, error)) return c.fail(error);
  }
  return 0;
}

// Sheets: ink black on white, cells framed in grey, each pixel scale x scale.
struct Sheet {
  // Width and height count unscaled dots; the finished picture has scale times as many pixels each
  // way.
  int width, height, scale;
  // Three bytes for each scaled pixel, top row first, white until something is drawn.
  std::vector<std::uint8_t> rgb;
  Sheet(int w, int h, int s)
      : width(w), height(h), scale(s), rgb(std::size_t(w) * s * h * s * 3, 255) {}
  // Paints one dot as a square of scale x scale pixels in the grey level v. Pixels outside the
  // sheet are dropped, so callers need not clip.
  void dot(int x, int y, std::uint8_t v) {
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx) {
        const int px = x * scale + dx, py = y * scale + dy;
        if (px < 0 || py < 0 || px >= width * scale || py >= height * scale) continue;
        std::uint8_t* p = &rgb[(std::size_t(py) * width * scale + px) * 3];
        p[0] = p[1] = p[2] = v;
      }
  }
  // The highest bit of a row is its leftmost pixel. With w 8 only the upper byte is drawn, which
  // is where 8-wide glyphs have their pixels. Clear bits leave the sheet as it is.
  void glyph(int x, int y, const Glyph& g, int w) {
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < w; ++b)
        if (g.rows[r] & (0x8000 >> b)) dot(x + b, y + r, 0);
  }
  // Draws around the cell and not in it: the lines lie one dot outside, so the caller must leave
  // that room. The horizontal lines run from -1 to w and thus include the corners.
  void frame(int x, int y, int w, int h) {
    for (int i = -1; i <= w; ++i) dot(x + i, y - 1, 200), dot(x + i, y + h, 200);
    for (int i = 0; i < h; ++i) dot(x - 1, y + i, 200), dot(x + w, y + i, 200);
  }
  Rgba rgba() const {
    Rgba out;
    out.width = width * scale, out.height = height * scale;
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    for (std::size_t i = 0; i < std::size_t(out.width) * out.height; ++i) {
      for (int k = 0; k < 3; ++k) out.pixels[i * 4 + k] = rgb[i * 3 + k];
      out.pixels[i * 4 + 3] = 255;
    }
    return out;
  }
};

// The sheet is as wide as its longest row; shorter rows end in white. The pitch of glyph_width + 2
// by 18 leaves room for a frame around each 16-row cell, and the 2 added to both totals leaves a
// white edge. Two columns of 16 make 2 x 18 + 2 = 38 dots: the frames span 1 to 18 and 19 to 36,
// and 0 and 37 stay white.
Sheet sheet_of(const std::vector<std::vector<Glyph>>& rows, int glyph_width, int scale) {
  std::size_t columns = 0;
  for (auto& r : rows) columns = std::max(columns, r.size());
  const int cw = glyph_width + 2, ch = 18;
  Sheet s(static_cast<int>(columns) * cw + 2, static_cast<int>(rows.size()) * ch + 2, scale);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const int px = 2 + static_cast<int>(x) * cw, py = 2 + static_cast<int>(y) * ch;
      s.frame(px, py, glyph_width, 16);
      s.glyph(px, py, rows[y][x], glyph_width);
    }
  return s;
}

constexpr const char* kFontSheetHelp =
    "usage: tessera font-sheet [--scale N] [--common | --text TEXT [--english ENG.FNT]] "
    "FILE.FNT OUT.png\n"
    "Draws every glyph of a font file on one sheet: a Hangul font (5888 bytes) as its six\n"
    "initial groups, two vowel groups and the finals, one group a row; an English font\n"
    "(1504 bytes) as codes 0x21 to 0x7E, 16 a row; the special font (224 bytes) as its\n"
    "seven symbols. With --text, a Hangul font draws the UTF-8 TEXT instead, each syllable\n"
    "composed as the library composes it ('/' starts a new line), one-byte characters\n"
    "from ENG.FNT. --common draws the 2350 common syllables of KS X 1001 the same way,\n"
    "50 a row. --scale N (1 to 8, default 2) enlarges every pixel.\n";

using GlyphRows = std::vector<std::vector<Glyph>>;

// The common syllables as UTF-8 text, 50 a line.
std::string common_text() {
  const auto common = common_syllables();
  std::string text;
  for (std::size_t i = 0; i < common.size(); ++i) {
    const char32_t cp = common[i];
    // text_rows starts a new row at each slash. None follows the last syllable, so there is no
    // empty row at the end: 2350 syllables make 47 rows.
    if (i > 0 && i % 50 == 0) text += '/';
    // Three bytes suffice, as the Hangul syllables lie between U+0800 and U+FFFF. U+AC00 becomes
    // EA B0 80.
    text += static_cast<char>(0xE0 | cp >> 12);
    text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return text;
}

// The text composed with the Hangul font of `bytes`, one-byte characters from --english.
bool text_rows(const Options& o, const std::vector<std::uint8_t>& bytes, const std::string& text,
               GlyphRows& rows, std::string& error) {
  HanFont font;
  if (!han_font_from_bytes(bytes.data(), bytes.size(), font)) {
    error = o.args[0] + ": a Hangul font needs 5888 bytes, the file holds " +
            std::to_string(bytes.size());
    return false;
  }
  // Stays empty without --english, and the loop below then looks up no one-byte glyphs.
  std::vector<std::uint8_t> english;
  if (!o.english_path.empty()) {
    if (!read_file(o.english_path, english, error)) return false;
    if (english.size() < kEnglishBytes) {
      error = o.english_path + ": an English font needs 1504 bytes, the file holds " +
              std::to_string(english.size());
      return false;
    }
  }
  std::vector<char32_t> cps;
  if (!decode_utf8(text, cps)) {
    error = "font-sheet: --text is not UTF-8";
    return false;
  }
  // Lines of 16-wide cells; a one-byte character fills the left half of its own cell.
  rows.emplace_back();
  for (char32_t cp : cps) {
    if (cp == '/') {
      rows.emplace_back();
      continue;
    }
    Glyph g;
    // The index of a syllable is its distance from U+AC00. A character that neither branch takes,
    // such as a space, still gets a cell, so what follows keeps its column.
    if (cp >= 0xAC00 && cp <= 0xD7A3) {
      g = compose(font, static_cast<int>(cp - 0xAC00));
    } else if (cp > 0x20 && cp < 0x7F && !english.empty()) {
      // A glyph has 16 bytes and the first is code 0x21, so A (0x41) starts at 32 x 16 = 512. The
      // shift by 8 moves its eight pixels into the left half of the row.
      for (int r = 0; r < 16; ++r)
        g.rows[r] = static_cast<std::uint16_t>(english[(cp - 0x21) * 16 + r] << 8);
    }
    rows.back().push_back(g);
  }
  return true;
}

// Every glyph of the font file, which its size tells; false when no font has that size.
bool font_rows(const std::vector<std::uint8_t>& bytes, GlyphRows& rows, int& glyph_width) {
  // The sizes are tested from the largest down because a file may be longer than its font needs.
  // In the opposite order a Hangul font would be taken for the special one.
  if (bytes.size() >= kHanFontBytes) {
    HanFont font;
    // The result can be ignored, as the size has just been tested.
    han_font_from_bytes(bytes.data(), bytes.size(), font);
    for (auto& group : font.initial) rows.emplace_back(std::begin(group), std::end(group));
    for (auto& group : font.vowel) rows.emplace_back(std::begin(group), std::end(group));
    rows.emplace_back(std::begin(font.final), std::end(font.final));
  } else if (bytes.size() >= kEnglishBytes) {
    // Only the English font changes the width; for the others the caller's 16 stands.
    glyph_width = 8;
    for (int n = 0; n < 94; ++n) {
      // The 94 glyphs make five rows of 16 and a last one of 14.
      if (n % 16 == 0) rows.emplace_back();
      Glyph g;
      for (int r = 0; r < 16; ++r) g.rows[r] = static_cast<std::uint16_t>(bytes[n * 16 + r] << 8);
      rows.back().push_back(g);
    }
  } else if (bytes.size() >= kSpecialBytes) {
    rows.emplace_back();
    for (int n = 0; n < 7; ++n) rows.back().push_back(glyph_from_bytes(&bytes[32 * n]));
  } else {
    return false;
  }
  return true;
}

int font_sheet(Context& c, const Options& o) {
  if (o.help) {
    c.out += kFontSheetHelp;
    return 0;
  }
  if (o.args.size() != 2) return c.fail("font-sheet: needs FILE.FNT and OUT.png", 2);
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!read_file(o.args[0], bytes, error)) return c.fail(error);
  GlyphRows rows;
  int glyph_width = 16;
  // --common wins over --text when both are given. An empty text, from either source, means that
  // the whole font is drawn.
  const std::string text = o.common ? common_text() : o.text;
  if (!text.empty()) {
    if (!text_rows(o, bytes, text, rows, error)) return c.fail(error);
  } else if (!font_rows(bytes, rows, glyph_width)) {
    return c.fail(o.args[0] + ": " + std::to_string(bytes.size()) +
                  " bytes is no font file (special 224, English 1504, Hangul 5888)");
  }
  const Sheet sheet = sheet_of(rows, glyph_width, o.scale);
  if (!write_png(o.args[1], sheet.rgba(), error)) return c.fail(error);
  return 0;
}

}  // namespace

// args begins with the command, not with the program's name. Text is appended to out and err,
// which are not cleared first.
int run_tessera(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Context c{out, err};
  if (args.empty()) {
    err += kUsage;
    return 2;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    out += kUsage;
    return 0;
  }
  if (cmd == "--version") {
    out += std::string("tessera ") + RIDDLE_CASTLE_VERSION + "\n";
    return 0;
  }
  struct Command {
    const char* name;
    const char* options;  // each followed by a space
  };
  static const Command kCommands[] = {
      {"pack-pictures", "--palette --dither --with-palette "},
      {"pack-images", "--palette --dither "},
      {"pack-icons", "--palette --dither "},
      {"unpack", "--palette "},
      {"pack-fli", "--speed --palette --dither "},
      {"list", ""},
      {"font-sheet", "--scale --text --common --english "},
  };
  // A command added to the table needs its own line below, since a name that none of them matches
  // falls through to font_sheet. Options are parsed before the command runs, so a wrong one ends
  // with 2 and touches no file.
  for (const Command& k : kCommands) {
    if (cmd != k.name) continue;
    Options o;
    std::string error;
    if (!parse_options(args, k.options, o, error)) return c.fail(error, 2);
    if (cmd == "pack-pictures") return pack(c, o, FileKind::kPicture);
    if (cmd == "pack-images") return pack(c, o, FileKind::kImage);
    if (cmd == "pack-icons") return pack(c, o, FileKind::kIcon);
    if (cmd == "pack-fli") return pack_fli(c, o);
    if (cmd == "unpack") return unpack(c, o);
    if (cmd == "list") return list(c, o);
    return font_sheet(c, o);
  }
  return c.fail("unknown command " + cmd + " (tessera --help lists them)", 2);
}

}  // namespace tools
