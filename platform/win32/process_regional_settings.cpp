// The CLI and the tests take "the process's regional settings" through the
// class the POSIX build defines; on Windows they are the user's locale items.
#include <windows.h>

#include <string>

#include "platform/posix/posix_regional_settings.h"
#include "platform/win32/win32_regional_settings.h"

namespace platform {

ports::RegionalSettings PosixRegionalSettings::Read() const {
  return Win32RegionalSettings::ReadLocale(LOCALE_USER_DEFAULT);
}

// A POSIX locale name ("ru_RU.UTF-8") names the Windows locale "ru-RU"; "C" and
// "POSIX" the invariant one.
std::optional<ports::RegionalSettings> PosixRegionalSettings::ReadLocale(const char* name) {
  std::string n = name == nullptr ? "" : name;
  n = n.substr(0, n.find_first_of(".@"));
  if (n == "C" || n == "POSIX") return Win32RegionalSettings::ReadLocale(LOCALE_INVARIANT);
  std::wstring wide;
  for (char c : n) wide.push_back(c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  const LCID lcid = LocaleNameToLCID(wide.c_str(), 0);
  if (lcid == 0) return std::nullopt;
  return Win32RegionalSettings::ReadLocale(lcid);
}

}  // namespace platform
