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
  // Whether threads may convert with this one at once: the byte tables keep
  // nothing between texts, iconv's converter does (the double-byte pages).
  bool shareable() const;
  // A converter like this one with a state of its own, for another thread.
  CodePageConverter Clone() const;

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

// What one thread converts with: the converter it is given when threads may
// share that one, else a clone of its own.
class ThreadConverter {
 public:
  explicit ThreadConverter(const CodePageConverter& shared)
      : shared_(&shared),
        own_(shared.shareable() ? nullptr : std::make_unique<CodePageConverter>(shared.Clone())) {}
  const CodePageConverter& get() const { return own_ ? *own_ : *shared_; }

 private:
  const CodePageConverter* shared_;
  std::unique_ptr<CodePageConverter> own_;
};

}  // namespace base
