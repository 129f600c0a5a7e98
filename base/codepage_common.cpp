/*
 * Turns text from a table's code page into the target encoding through tables that the constructor
 * fills and the const methods only read. The constructor settles on one mode and Append dispatches
 * on it: a byte copy, a lookup per input byte, a walk over lead bytes and their pairs, or a UTF-8
 * decode. In the lookup modes the '?' replacements are already stored in the tables, while the
 * last two modes decide on them character by character.
 */
#include "base/codepage_common.h"

#include <cstring>

#include "base/code_page_names.h"
#include "base/codepage.h"
#include "base/cp1251.h"
#include "base/utf8.h"

namespace base {

bool IsMultiByteCodePage(int code_page) {
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950;
}

bool CodePageConverter::Converts(int code_page) {
  // Code page 0 is refused here although the constructor accepts it, as a converter that leaves
  // the bytes as they are.
  return code_page == 1251 || code_page == kUtf8CodePage || (code_page > 0 && PlatformKnows(code_page));
}

CodePageConverter::CodePageConverter(int code_page, TextEncoding target)
    : code_page_(code_page), target_(target) {
  if (code_page == kUtf8CodePage) {
    mode_ = Mode::kFromUtf8;
    return;
  }
  CodePagePoints points;
  // Zero and negative numbers stop at the first test, so the platform is never asked about them.
  const bool known = code_page > 0 && code_page != 1251 && ReadCodePage(code_page, points);
  if (!known) {
    // mode_ is still kIdentity at this point, and that mode needs no tables.
    if (target == TextEncoding::kWindows1251) return;
    for (int b = 0; b < 256; ++b) points.single[b] = Cp1251ToUnicode(static_cast<unsigned char>(b));
    points.pairs.clear();
  }
  single_ = points.single;
  if (!points.pairs.empty()) {
    int16_t row = 0;
    // Rows are numbered in byte order, the order in which pairs holds its blocks of 256. If 0x81
    // and 0x82 are the first two lead bytes, they get rows 0 and 1, and the pair 0x82 0x40 is
    // found at 1 * 256 + 64 = 320.
    for (int b = 0; b < 256; ++b) lead_[b] = single_[b] == kLeadByte ? row++ : int16_t{-1};
    pairs_ = std::move(points.pairs);
    mode_ = Mode::kDoubleByte;
    return;
  }
  for (int b = 0; b < 256; ++b) {
    // No pairs exist on this path, so a byte marked as a lead byte could never be completed and
    // counts as no character.
    const char32_t cp = single_[b] == kLeadByte ? kNoCharacter : single_[b];
    if (target == TextEncoding::kWindows1251) {
      narrow_[b] = cp == kNoCharacter ? '?' : UnicodeToCp1251(cp);
    } else {
      std::string utf8;
      if (cp == kNoCharacter) {
        utf8 = "?";
      } else {
        AppendUtf8(cp, utf8);
      }
      Utf8Char& c = wide_[b];
      // AppendUtf8 writes at most four bytes, which is exactly what Utf8Char has room for.
      std::memcpy(c.bytes, utf8.data(), utf8.size());
      c.length = static_cast<uint8_t>(utf8.size());
    }
  }
  mode_ = target == TextEncoding::kWindows1251 ? Mode::kNarrow : Mode::kWide;
}

void CodePageConverter::AppendCodePoint(char32_t code_point, std::string& out) const {
  // The two markers lie above U+10FFFF and must be caught before the encoders, which would take
  // them for code points.
  if (code_point == kNoCharacter || code_point == kLeadByte) {
    out.push_back('?');
  } else if (target_ == TextEncoding::kWindows1251) {
    out.push_back(UnicodeToCp1251(code_point));
  } else {
    AppendUtf8(code_point, out);
  }
}

void CodePageConverter::AppendDoubleByte(std::string_view text, std::string& out) const {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int16_t row = lead_[b];
    if (row < 0) {
      AppendCodePoint(single_[b], out);
      ++i;
      continue;
    }
    // A lead byte without its second, or with one that makes no character:
    // one '?' for the lead byte, and the next byte is read on its own.
    const char32_t cp =
        i + 1 < text.size()
            ? pairs_[static_cast<std::size_t>(row) * 256 + static_cast<unsigned char>(text[i + 1])]
            : kNoCharacter;
    AppendCodePoint(cp, out);
    i += cp == kNoCharacter ? 1 : 2;
  }
}

void CodePageConverter::AppendFromUtf8(std::string_view text, std::string& out) const {
  while (!text.empty()) {
    char32_t cp = 0;
    const std::size_t n = ReadUtf8(text, cp);
    if (n == 0) {
      out.push_back('?');
      // Dropping one byte guarantees progress and lets a character that starts right after the bad
      // byte still be read.
      text.remove_prefix(1);
    } else if (target_ == TextEncoding::kUtf8) {
      out.append(text.substr(0, n));  // as it stands
      text.remove_prefix(n);
    } else {
      out.push_back(UnicodeToCp1251(cp));
      text.remove_prefix(n);
    }
  }
}

void CodePageConverter::Append(std::string_view text, std::string& out) const {
  // The window's road first: most tables' texts take it.
  if (mode_ == Mode::kNarrow) {
    // Each input byte gives exactly one output byte, so the final size is known and what out
    // already held stays in front.
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) dst[i] = narrow_[static_cast<unsigned char>(text[i])];
    return;
  }
  switch (mode_) {
    case Mode::kIdentity: out.append(text); return;
    case Mode::kNarrow: return;  // taken above
    case Mode::kWide: {
      // Room for the longest sequences, handed back once the text is in.
      const std::size_t start = out.size();
      out.resize(start + 4 * text.size());
      char* dst = out.data() + start;
      for (const char c : text) {
        const Utf8Char& u = wide_[static_cast<unsigned char>(c)];
        // Four bytes are copied whatever the length, and dst moves on by the real length, so the
        // next copy overwrites the surplus. The last copy starts at most 4 * (size - 1) bytes
        // after start and therefore ends inside the room made above.
        std::memcpy(dst, u.bytes, sizeof u.bytes);
        dst += u.length;
      }
      out.resize(static_cast<std::size_t>(dst - out.data()));
      return;
    }
    case Mode::kDoubleByte: AppendDoubleByte(text, out); return;
    case Mode::kFromUtf8: AppendFromUtf8(text, out); return;
  }
}

std::string CodePageConverter::Convert(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  Append(text, out);
  return out;
}

}  // namespace base
