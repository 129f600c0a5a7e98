#include "cli/control_characters.h"

namespace cli {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendHex(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += "\\x";
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
}

}  // namespace

std::size_t ReadUtf8(std::string_view rest, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(rest[0]);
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
    code_point = (code_point << 6) | (c & 0x3F);
  }
  const char32_t least = n == 3 ? 0x800 : n == 4 ? 0x10000 : 0x80;
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
  return n;
}

std::string EscapeControls(std::string_view text, CharacterReader read) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text[0]);
    // Printable ASCII is itself in every encoding a terminal uses.
    if (first >= 0x20 && first < 0x7F) {
      out.push_back(text[0]);
      text.remove_prefix(1);
      continue;
    }
    char32_t code_point = 0;
    const std::size_t n = read(text, code_point);
    if (n == 0) {
      AppendHex(text.substr(0, 1), out);
      text.remove_prefix(1);
      continue;
    }
    if (IsControl(code_point)) {
      AppendHex(text.substr(0, n), out);
    } else {
      out.append(text.substr(0, n));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace cli
