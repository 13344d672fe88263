/*
 * Converts between UTF-8 and Johab through iconv, and decodes UTF-8 into code points by hand. The
 * conversions share one helper that opens and closes its own descriptor, so no state passes from
 * one call to the next.
 */
#include "tools/core/johab.h"

#include <iconv.h>

namespace tools {
namespace {

bool convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  // Four bytes out for each byte in, plus 16, leaves room for growth; if the buffer did fill up,
  // iconv would fail and so would the call.
  std::string buffer(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char* dst = buffer.data();
  std::size_t room = buffer.size();
  // The second call has no input and writes out any closing shift sequence; it is skipped when the
  // first fails.
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (ok) out.assign(buffer.data(), dst);
  return ok;
}

}  // namespace

bool utf8_to_johab(const std::string& utf8, std::string& johab) {
  return convert("JOHAB", "UTF-8", utf8, johab);
}

bool johab_to_utf8(const std::string& johab, std::string& utf8) {
  return convert("UTF-8", "JOHAB", johab, utf8);
}

std::vector<char32_t> common_syllables() {
  std::string euc;
  // 25 lead bytes by 94 trail bytes give the 2350 syllables.
  for (int lead = 0xB0; lead <= 0xC8; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      euc += static_cast<char>(lead);
      euc += static_cast<char>(trail);
    }
  std::string utf8;
  std::vector<char32_t> out;
  if (convert("UTF-8", "EUC-KR", euc, utf8)) decode_utf8(utf8, out);
  return out;
}

bool decode_utf8(const std::string& utf8, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = utf8[i];
    int extra;
    char32_t cp;
    if (b < 0x80)
      extra = 0, cp = b;
    else if ((b & 0xE0) == 0xC0)
      extra = 1, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
      extra = 2, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
      extra = 3, cp = b & 0x07;
    else
      return false;
    // Keeps the loop below inside the string: a lead byte with extra = 2 needs three bytes left.
    if (utf8.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = utf8[i + k];
      if ((c & 0xC0) != 0x80) return false;
      // EA B0 80 runs 0xA, 0x2B0, 0xAC00.
      cp = cp << 6 | (c & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

}  // namespace tools
