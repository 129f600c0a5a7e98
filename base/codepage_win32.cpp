// The code pages' characters from the system's own tables, read once per
// converter.
#include <windows.h>

#include "base/codepage_common.h"

namespace base {
namespace {

// The one character that `bytes` make, or kNoCharacter.
char32_t Character(UINT cp, const char* bytes, int size) {
  wchar_t out[2];
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes, size, out, 2);
  if (n == 1) return out[0];
  if (n == 2 && out[0] >= 0xD800 && out[0] < 0xDC00 && out[1] >= 0xDC00 && out[1] < 0xE000) {
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) +
           (static_cast<char32_t>(out[1]) - 0xDC00);
  }
  return kNoCharacter;
}

// The Windows pages whose 0x80-0x9F hold letters and signs, never controls.
bool AnsiPage(int code_page) { return code_page == 874 || (code_page >= 1250 && code_page <= 1258); }

}  // namespace

bool PlatformKnows(int code_page) { return IsValidCodePage(static_cast<UINT>(code_page)) != 0; }

bool ReadCodePage(int code_page, CodePagePoints& points) {
  if (!PlatformKnows(code_page)) return false;
  const auto cp = static_cast<UINT>(code_page);
  const bool double_byte = IsMultiByteCodePage(code_page);
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    if (!double_byte || !IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) {
      points.single[b] = Character(cp, &in, 1);
      // The system gives the ANSI pages' undefined bytes (0x81 of 1252) as the
      // control of the same number; they are no characters of the page.
      if (AnsiPage(code_page) && b >= 0x80 && b <= 0x9F && points.single[b] == static_cast<char32_t>(b)) {
        points.single[b] = kNoCharacter;
      }
      continue;
    }
    points.single[b] = kLeadByte;
    for (int t = 0; t < 256; ++t) {
      const char pair[2] = {in, static_cast<char>(t)};
      points.pairs.push_back(Character(cp, pair, 2));
    }
  }
  return true;
}

}  // namespace base
