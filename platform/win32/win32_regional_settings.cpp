#include "platform/win32/win32_regional_settings.h"

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"

namespace platform {
namespace {

// The item's text in Windows-1251, or nullopt when the system gives none. The
// ANSI API answers in the system's code page, which is Windows-1251 on the
// systems the program is made for; any other is converted.
std::optional<std::string> Item(LCID lcid, LCTYPE type) {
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

void Text(LCID lcid, LCTYPE type, std::string& into) {
  if (auto v = Item(lcid, type)) into = *v;
}

// A one-character value is the first character of the item; an empty item
// writes nothing, an absent one keeps the fall-back.
void Character(LCID lcid, LCTYPE type, std::string& into) {
  if (auto v = Item(lcid, type)) into = v->substr(0, 1);
}

void Number(LCID lcid, LCTYPE type, int& into) {
  if (auto v = Item(lcid, type)) into = std::atoi(v->c_str());
}

}  // namespace

Win32RegionalSettings::Win32RegionalSettings() { Refresh(); }

void Win32RegionalSettings::Refresh() { settings_ = ReadLocale(LOCALE_USER_DEFAULT); }

ports::RegionalSettings Win32RegionalSettings::ReadLocale(unsigned long lcid) {
  ports::RegionalSettings s;
  Character(lcid, LOCALE_SDECIMAL, s.decimal_separator);
  Character(lcid, LOCALE_STHOUSAND, s.thousands_separator);
  Text(lcid, LOCALE_SCURRENCY, s.currency_symbol);
  Number(lcid, LOCALE_ICURRENCY, s.positive_currency_format);
  Number(lcid, LOCALE_INEGCURR, s.negative_currency_format);
  Number(lcid, LOCALE_ICURRDIGITS, s.currency_decimals);
  Character(lcid, LOCALE_SDATE, s.date_separator);
  Text(lcid, LOCALE_SSHORTDATE, s.short_date_format);
  Character(lcid, LOCALE_STIME, s.time_separator);
  Text(lcid, LOCALE_S1159, s.am_string);
  Text(lcid, LOCALE_S2359, s.pm_string);
  int flag = 0;
  Number(lcid, LOCALE_ITLZERO, flag);
  s.hours_leading_zero = flag != 0;
  flag = 0;
  Number(lcid, LOCALE_ITIME, flag);
  s.clock_24_hour = flag != 0;
  flag = 0;
  Number(lcid, LOCALE_ITIMEMARKPOSN, flag);
  s.marker_in_front = flag != 0;
  return s;
}

}  // namespace platform
