// The code pages' characters from glibc's iconv, read once per converter.
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/codepage_common.h"

namespace base {
namespace {

// Gives the names to try for a code page, in order of preference. ISO parts are recovered from the
// number, so 28592 becomes "ISO-8859-2"; a page without a case of its own becomes "CP" and its
// number, as 1251 becomes "CP1251".
std::vector<std::string> IconvNames(int cp) {
  switch (cp) {
    case 10000: return {"MACINTOSH", "MAC"};
    case 10006: return {"MACGREEK", "MAC-GREEK"};
    case 10007: return {"MAC-CYRILLIC", "MACCYRILLIC"};
    case 10029: return {"MAC-CENTRALEUROPE", "MACCENTRALEUROPE"};
    case 936: return {"CP936", "GBK"};
    case 20866: return {"KOI8-R"};
    case 21866: return {"KOI8-U"};
    default:
      if (cp > 28590 && cp <= 28605) return {"ISO-8859-" + std::to_string(cp - 28590)};
      return {"CP" + std::to_string(cp)};
  }
}

// Opens the first name iconv accepts, or returns iconv's failure value. The target UTF-32LE gives
// four bytes per character and no byte order mark, which Character counts on.
iconv_t OpenIconv(int cp) {
  for (const auto& name : IconvNames(cp)) {
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

// Owns one conversion descriptor and closes it once, hence no copying. Character needs an open
// one, so open() is checked first.
class Iconv {
 public:
  explicit Iconv(int cp) : cd_(OpenIconv(cp)) {}
  ~Iconv() {
    if (open()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The one character that `bytes` make, all of them used; kLeadByte when
  // they are the start of one; kNoCharacter otherwise.
  char32_t Character(const char* bytes, std::size_t size) const {
    // Room for two characters, so that input yielding two is told from input yielding one by the
    // space left.
    char out[8];
    char* pin = const_cast<char*>(bytes);
    char* pout = out;
    std::size_t inleft = size;
    std::size_t outleft = sizeof out;
    // Clears any state the previous call left in the descriptor.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd_, &pin, &inleft, &pout, &outleft);
    if (r == static_cast<std::size_t>(-1) && errno == EINVAL && outleft == sizeof out) return kLeadByte;
    // Pages that compose letters with following accents (1258) hold a letter
    // back until they see what comes next: ask for it.
    const std::size_t flushed = iconv(cd_, nullptr, nullptr, &pout, &outleft);
    if (r == static_cast<std::size_t>(-1) || flushed == static_cast<std::size_t>(-1) || inleft != 0 ||
        outleft != sizeof out - 4) {
      return kNoCharacter;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<char32_t>(u[3]) << 24);
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool PlatformKnows(int code_page) { return Iconv(code_page).open(); }

bool ReadCodePage(int code_page, CodePagePoints& points) {
  const Iconv cd(code_page);
  if (!cd.open()) return false;
  const bool double_byte = IsMultiByteCodePage(code_page);
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    const char32_t cp = cd.Character(&in, 1);
    // In a single-byte page no second byte can follow, so an incomplete character counts as none.
    points.single[b] = cp == kLeadByte && !double_byte ? kNoCharacter : cp;
    if (points.single[b] != kLeadByte) continue;
    for (int t = 0; t < 256; ++t) {
      const char pair[2] = {in, static_cast<char>(t)};
      const char32_t c = cd.Character(pair, 2);
      // Each lead byte adds a block of 256 entries, in ascending order of lead bytes. If `pairs`
      // starts empty, the third lead byte with trail 0x40 is at 2 * 256 + 64 = 576.
      points.pairs.push_back(c == kLeadByte ? kNoCharacter : c);
    }
  }
  return true;
}

}  // namespace base
