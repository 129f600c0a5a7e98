#include "platform/win32/win32_regional_settings.h"

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/utf8.h"

namespace platform {
namespace {

// The item's text in Windows-1251, or nullopt when the system gives none. The
// ANSI API answers in the system's code page, which is Windows-1251 on the
// systems the program is made for; any other is converted.
std::optional<std::string> Cp1251Item(LCID lcid, LCTYPE type) {
  char buffer[256];
  const int n = GetLocaleInfoA(lcid, type, buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(n - 1));
  const UINT acp = GetACP();
  if (acp == 1251 || text.empty()) return text;
  std::vector<wchar_t> wide(text.size() * 2 + 1);
  const int w = MultiByteToWideChar(acp, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  std::string out;
  for (int i = 0; i < w; ++i) out.push_back(base::UnicodeToCp1251(wide[static_cast<std::size_t>(i)]));
  return out;
}

// The item's text in UTF-8, straight from the Unicode API.
std::optional<std::string> Utf8Item(LCID lcid, LCTYPE type) {
  wchar_t buffer[256];
  const int n = GetLocaleInfoW(lcid, type, buffer, 256);
  if (n <= 0) return std::nullopt;
  std::string out;
  for (int i = 0; i + 1 < n; ++i) {
    char32_t c = buffer[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 2 < n) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(buffer[++i]) - 0xDC00);
    }
    base::AppendUtf8(c, out);
  }
  return out;
}

class Items {
 public:
  Items(LCID lcid, base::TextEncoding encoding) : lcid_(lcid), utf8_(encoding == base::TextEncoding::kUtf8) {}

  std::optional<std::string> Item(LCTYPE type) const {
    return utf8_ ? Utf8Item(lcid_, type) : Cp1251Item(lcid_, type);
  }
  void Text(LCTYPE type, std::string& into) const {
    if (auto v = Item(type)) into = *v;
  }
  // A one-character value is the first character of the item; an empty item
  // writes nothing, an absent one keeps the fall-back.
  void Character(LCTYPE type, std::string& into) const {
    if (auto v = Item(type)) into = utf8_ ? std::string(base::FirstUtf8Character(*v)) : v->substr(0, 1);
  }
  void Number(LCTYPE type, int& into) const {
    if (auto v = Item(type)) into = std::atoi(v->c_str());
  }

 private:
  LCID lcid_;
  bool utf8_;
};

}  // namespace

Win32RegionalSettings::Win32RegionalSettings() { Refresh(); }

void Win32RegionalSettings::Refresh() { settings_ = ReadLocale(LOCALE_USER_DEFAULT); }

ports::RegionalSettings Win32RegionalSettings::ReadLocale(unsigned long lcid, base::TextEncoding encoding) {
  const Items items(lcid, encoding);
  ports::RegionalSettings s;
  s.utf8 = encoding == base::TextEncoding::kUtf8;
  items.Character(LOCALE_SDECIMAL, s.decimal_separator);
  items.Character(LOCALE_STHOUSAND, s.thousands_separator);
  items.Text(LOCALE_SCURRENCY, s.currency_symbol);
  items.Number(LOCALE_ICURRENCY, s.positive_currency_format);
  items.Number(LOCALE_INEGCURR, s.negative_currency_format);
  items.Number(LOCALE_ICURRDIGITS, s.currency_decimals);
  items.Character(LOCALE_SDATE, s.date_separator);
  items.Text(LOCALE_SSHORTDATE, s.short_date_format);
  items.Character(LOCALE_STIME, s.time_separator);
  items.Text(LOCALE_S1159, s.am_string);
  items.Text(LOCALE_S2359, s.pm_string);
  int flag = 0;
  items.Number(LOCALE_ITLZERO, flag);
  s.hours_leading_zero = flag != 0;
  flag = 0;
  items.Number(LOCALE_ITIME, flag);
  s.clock_24_hour = flag != 0;
  flag = 0;
  items.Number(LOCALE_ITIMEMARKPOSN, flag);
  s.marker_in_front = flag != 0;
  return s;
}

}  // namespace platform
