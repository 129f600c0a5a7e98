// Converting a table's own code page to the text encoding it is read in, once
// per text as it is read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"

namespace base {

// Built once per table, then only read, so cursors on several threads may
// share it. Every page is turned into tables of code points when it is built:
// single-byte pages into 256 entries (straight to Windows-1251 bytes or to
// UTF-8 sequences), the double-byte Far East pages into their lead bytes and
// the pairs after them; UTF-8 needs none. No text is converted by a library
// call, and none allocates beyond the text it appends.
class CodePageConverter {
 public:
  // Into Windows-1251, code page 0, 1251 itself and code pages the platform's
  // converter does not know pass their bytes unchanged; into UTF-8 they are
  // read as Windows-1251, which is what the bytes then are to the window.
  explicit CodePageConverter(int code_page = 0, TextEncoding target = TextEncoding::kWindows1251);

  // Whether `code_page` is one that converts: 1251, UTF-8 (65001) or a page the
  // platform's converter knows.
  static bool Converts(int code_page);

  int code_page() const { return code_page_; }
  TextEncoding target() const { return target_; }
  bool passes_through() const { return mode_ == Mode::kIdentity; }

  // Appends the target's form of `text` to `out`. A byte the source page
  // leaves undefined, a sequence that is no character of it, and into
  // Windows-1251 a character it lacks, become '?'.
  void Append(std::string_view text, std::string& out) const;
  std::string Convert(std::string_view text) const;

 private:
  enum class Mode : uint8_t { kIdentity, kNarrow, kWide, kDoubleByte, kFromUtf8 };
  struct Utf8Char {
    char bytes[4];
    uint8_t length;
  };
  void AppendCodePoint(char32_t code_point, std::string& out) const;
  void AppendDoubleByte(std::string_view text, std::string& out) const;
  void AppendFromUtf8(std::string_view text, std::string& out) const;

  int code_page_;
  TextEncoding target_;
  Mode mode_ = Mode::kIdentity;
  std::array<char32_t, 256> single_{};  // each byte's code point, or kNoCharacter / kLeadByte
  std::array<char, 256> narrow_{};      // kNarrow: each byte's Windows-1251 byte
  std::array<Utf8Char, 256> wide_{};    // kWide: each byte's UTF-8 sequence
  std::array<int16_t, 256> lead_{};     // kDoubleByte: a lead byte's row in pairs_, else -1
  std::vector<char32_t> pairs_;         // 256 code points (or kNoCharacter) per lead byte
};

}  // namespace base
