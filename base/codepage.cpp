#include "base/codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "base/codepage_common.h"
#include "base/cp1251.h"

namespace base {
namespace {

std::vector<std::string> IconvNames(int cp) {
  switch (cp) {
    case 10000: return {"MACINTOSH", "MAC"};
    case 10006: return {"MACGREEK", "MAC-GREEK"};
    case 10007: return {"MAC-CYRILLIC", "MACCYRILLIC"};
    case 10029: return {"MAC-CENTRALEUROPE", "MACCENTRALEUROPE"};
    case 936: return {"CP936", "GBK"};
    case 20866: return {"KOI8-R"};
    case 28591: return {"ISO-8859-1"};
    case 28595: return {"ISO-8859-5"};
    default: return {"CP" + std::to_string(cp)};
  }
}

iconv_t OpenIconv(int cp) {
  for (const auto& name : IconvNames(cp)) {
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

}  // namespace

struct CodePageConverter::Iconv {
  iconv_t cd;
  ~Iconv() { iconv_close(cd); }
};

CodePageConverter::CodePageConverter(int code_page) : code_page_(code_page) {
  if (code_page == 0 || code_page == 1251) return;
  iconv_t cd = OpenIconv(code_page);
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  if (IsMultiByteCodePage(code_page)) {
    iconv_ = std::make_unique<Iconv>();
    iconv_->cd = cd;
    mode_ = Mode::kMultiByte;
    return;
  }
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* pin = &in;
    char* pout = out;
    std::size_t inleft = 1;
    std::size_t outleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd, &pin, &inleft, &pout, &outleft);
    // Pages that compose letters with following accents (1258) hold a letter
    // back until they see what comes next: ask for it.
    const std::size_t flushed = iconv(cd, nullptr, nullptr, &pout, &outleft);
    if (r == static_cast<std::size_t>(-1) || flushed == static_cast<std::size_t>(-1) ||
        outleft != sizeof out - 4) {
      table_[b] = '?';
      continue;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    const char32_t cp = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<char32_t>(u[3]) << 24);
    table_[b] = UnicodeToCp1251(cp);
  }
  iconv_close(cd);
  mode_ = Mode::kTable;
}

CodePageConverter::~CodePageConverter() = default;
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;

bool CodePageConverter::shareable() const { return mode_ != Mode::kMultiByte; }

void CodePageConverter::AppendMultiByte(std::string_view text, std::string& out) const {
  iconv(iconv_->cd, nullptr, nullptr, nullptr, nullptr);
  // A fixed buffer, refilled on E2BIG: no allocation per text.
  std::array<char, 1024> buffer;
  char* pin = const_cast<char*>(text.data());
  std::size_t inleft = text.size();
  while (inleft > 0) {
    char* pout = buffer.data();
    std::size_t outleft = buffer.size();
    const std::size_t r = iconv(iconv_->cd, &pin, &inleft, &pout, &outleft);
    const std::size_t produced = buffer.size() - outleft;
    for (std::size_t i = 0; i + 3 < produced; i += 4) {
      const auto* u = reinterpret_cast<const unsigned char*>(buffer.data() + i);
      const char32_t cp = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<char32_t>(u[3]) << 24);
      out.push_back(UnicodeToCp1251(cp));
    }
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An invalid or cut-off sequence: one '?' for its first byte, then go on.
      out.push_back('?');
      ++pin;
      --inleft;
      iconv(iconv_->cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace base
