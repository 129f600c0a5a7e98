/*
 * Decodes a text one character at a time through the reader it is given, copying printable
 * characters and spelling out controls and undecodable bytes.
 */
#include "cli/control_characters.h"

namespace cli {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendHex(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const char ch : bytes) {
    // A plain char may be negative, and the shift below would then index outside kDigits.
    const auto b = static_cast<unsigned char>(ch);
    out += "\\x";
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
}

}  // namespace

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
      // Only one byte is given up, so a valid character right after a bad byte is still read
      // whole.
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
