#include <windows.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/codepage_common.h"
#include "base/cp1251.h"

namespace base {
// The system's own tables stand in for iconv: the double-byte pages keep their
// code page and convert text by text.
struct CodePageConverter::Iconv {
  UINT code_page;
};

CodePageConverter::CodePageConverter(int code_page) : code_page_(code_page) {
  if (code_page <= 0 || code_page == 1251 || !IsValidCodePage(static_cast<UINT>(code_page))) return;
  const auto cp = static_cast<UINT>(code_page);
  if (IsMultiByteCodePage(code_page)) {
    iconv_ = std::make_unique<Iconv>();
    iconv_->code_page = cp;
    mode_ = Mode::kMultiByte;
    return;
  }
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2];
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    table_[b] = n == 1 ? UnicodeToCp1251(out[0]) : '?';
  }
  mode_ = Mode::kTable;
}

CodePageConverter::~CodePageConverter() = default;
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;

// MultiByteToWideChar keeps no state between calls.
bool CodePageConverter::shareable() const { return true; }

void CodePageConverter::AppendMultiByte(std::string_view text, std::string& out) const {
  if (text.empty()) return;
  // An invalid or cut-off sequence comes back as U+FFFD, which becomes '?'.
  const int length = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(iconv_->code_page, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) {
    out.append(text.size(), '?');
    return;
  }
  std::vector<wchar_t> buffer(static_cast<std::size_t>(wide));
  MultiByteToWideChar(iconv_->code_page, 0, text.data(), length, buffer.data(), wide);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    char32_t c = buffer[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < buffer.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(buffer[++i]) - 0xDC00);
    }
    out.push_back(UnicodeToCp1251(c));
  }
}

}  // namespace base
