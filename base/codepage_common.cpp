#include "base/codepage_common.h"

#include <new>

#include "base/codepage.h"

namespace base {

bool IsMultiByteCodePage(int code_page) {
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950;
}

void CodePageConverter::Append(std::string_view text, std::string& out) const {
  switch (mode_) {
    case Mode::kIdentity: out.append(text); return;
    case Mode::kTable: {
      const std::size_t start = out.size();
      out.resize(start + text.size());
      char* dst = out.data() + start;
      for (std::size_t i = 0; i < text.size(); ++i) dst[i] = table_[static_cast<unsigned char>(text[i])];
      return;
    }
    case Mode::kMultiByte: AppendMultiByte(text, out); return;
  }
}

// Built again from the code page: the tables are cheap to make, a multi-byte
// page gets a converter of its own. A converter that could not be had again
// would pass the bytes unchanged: the system is out of resources.
CodePageConverter CodePageConverter::Clone() const {
  CodePageConverter clone(code_page_);
  if (clone.mode_ != mode_) throw std::bad_alloc();
  return clone;
}

std::string CodePageConverter::Convert(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  Append(text, out);
  return out;
}

}  // namespace base
