// Converting a table's own code page to Windows-1251, once per text as it is read.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace base {

// Built once per table. Single-byte code pages convert through a 256-entry
// table; the double-byte Far East pages go through iconv text by text.
class CodePageConverter {
 public:
  // 0, 1251 and code pages that iconv does not know pass bytes unchanged.
  explicit CodePageConverter(int code_page);
  ~CodePageConverter();
  CodePageConverter(CodePageConverter&&) noexcept;
  CodePageConverter& operator=(CodePageConverter&&) noexcept;

  int code_page() const { return code_page_; }
  bool passes_through() const { return mode_ == Mode::kIdentity; }

  // Appends the Windows-1251 form of `text` to `out`. A byte the source page leaves
  // undefined, or a character Windows-1251 lacks, becomes '?'.
  void Append(std::string_view text, std::string& out) const;
  std::string Convert(std::string_view text) const;

 private:
  enum class Mode { kIdentity, kTable, kMultiByte };
  struct Iconv;
  // The double-byte pages, through the platform's converter.
  void AppendMultiByte(std::string_view text, std::string& out) const;
  int code_page_;
  Mode mode_ = Mode::kIdentity;
  std::array<char, 256> table_{};
  std::unique_ptr<Iconv> iconv_;
};

}  // namespace base
