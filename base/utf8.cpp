/*
 * Reads and writes single UTF-8 characters and builds the whole-text functions on the reader.
 * ReadUtf8 leaves the view where it is: the caller drops the length it returns, and after a 0
 * either gives up or goes on one byte later.
 */
#include "base/utf8.h"

namespace base {

std::size_t ReadUtf8(std::string_view rest, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  // The lead byte alone fixes the length. 0xC0 and 0xC1 could only begin overlong forms of ASCII,
  // and 0xF5 and above only values past U+10FFFF, so they fall through to 0 like stray
  // continuation bytes.
  std::size_t n;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (n > rest.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(rest[k]);
    if ((c & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (c & 0x3F);
  }
  const char32_t least = n == 3 ? 0x800 : n == 4 ? 0x10000 : 0x80;
  // E0 80 AF decodes to 0x2F, below the 0x800 a three-byte form must reach, and is refused. On
  // such a return code_point holds a leftover value that callers must not use.
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
  return n;
}

// Nothing is checked here, so surrogates and values past U+10FFFF must be kept out by the caller.
// U+0416 becomes D0 96.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    char32_t code_point;
    const std::size_t n = ReadUtf8(text, code_point);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code_point;
    const std::size_t n = ReadUtf8(text, code_point);
    out.append(n == 0 ? std::string_view("?") : text.substr(0, n));
    text.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

std::string_view FirstUtf8Character(std::string_view text) {
  if (text.empty()) return text;
  char32_t code_point;
  const std::size_t n = ReadUtf8(text, code_point);
  // A bad first byte comes back as it is, so the result is not necessarily valid UTF-8.
  return text.substr(0, n == 0 ? 1 : n);
}

}  // namespace base
