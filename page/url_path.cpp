/*
 * Makes link text from a path by converting it to UTF-8 with forward slashes, then escaping that
 * byte by byte.
 */
#include "page/url_path.h"

#include <filesystem>

namespace page {

std::string UrlEscaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Unsigned, so that a byte from 0x80 up cannot give a negative index into kHex.
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       std::string_view("-._~/").find(c) != std::string_view::npos;
    if (plain) {
      out.push_back(c);
    } else {
      // High half first: a space, 0x20, becomes %20.
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string Utf8OfPath(const std::string& path) {
  // Linux names are bytes and pass as they are; Windows converts from ANSI.
  const std::u8string u8 = std::filesystem::path(path).generic_u8string();
  return std::string(u8.begin(), u8.end());
}

// Conversion comes first, since the escapes must spell the UTF-8 bytes.
std::string UrlOfPath(const std::string& path) { return UrlEscaped(Utf8OfPath(path)); }

}  // namespace page
