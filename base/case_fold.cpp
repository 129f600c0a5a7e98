/*
 * Folds letter case in either of two encodings. Windows-1251 text goes byte by byte through a
 * table computed at compile time and keeps its length. UTF-8 text is decoded a character at a
 * time, folded by FoldCodePoint and encoded again, so its byte length can change.
 */
#include "base/case_fold.h"

#include <algorithm>
#include <array>

#include "base/case_folding_table.h"
#include "base/utf8.h"

namespace base {
namespace {

constexpr std::array<unsigned char, 256> MakeLowerTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c + 32);
  // These capitals lie 32 below their small letters: 0xC0 becomes 0xE0.
  for (int c = 0xC0; c <= 0xDF; ++c) t[c] = static_cast<unsigned char>(c + 32);  // А..Я
  // The capitals outside the two runs, each with its small letter.
  constexpr unsigned char pairs[][2] = {
      {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
      {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
      {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
  };
  for (const auto& p : pairs) t[p[0]] = p[1];
  return t;
}

constexpr auto kLower = MakeLowerTable();

}  // namespace

char32_t FoldCodePoint(char32_t code_point) {
  if (code_point < 0x80) return code_point >= 'A' && code_point <= 'Z' ? code_point + 32 : code_point;
  const CaseFolding* end = kCaseFoldings + kCaseFoldingCount;
  // The search relies on the table's ascending order. It stops at the first entry not below the
  // code point, so the equality check is what tells a folding letter from one that stays itself.
  const CaseFolding* at = std::lower_bound(kCaseFoldings, end, code_point,
                                           [](const CaseFolding& f, char32_t cp) { return f.from < cp; });
  return at != end && at->from == code_point ? at->to : code_point;
}

std::string FoldCase(std::string_view text, TextEncoding encoding) {
  std::string out;
  out.reserve(text.size());
  if (encoding == TextEncoding::kWindows1251) {
    for (const char c : text) out.push_back(static_cast<char>(kLower[static_cast<unsigned char>(c)]));
    return out;
  }
  while (!text.empty()) {
    char32_t cp = 0;
    const std::size_t n = ReadUtf8(text, cp);
    if (n == 0) {
      // Copying a single byte and going on from the next keeps the loop moving and picks up valid
      // text right after a bad byte.
      out.push_back(text[0]);
      text.remove_prefix(1);
      continue;
    }
    AppendUtf8(FoldCodePoint(cp), out);
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace base
