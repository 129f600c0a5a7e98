// The process's regional settings on Windows: the user's locale items.
#include "platform/process_regional_settings.h"

#include <windows.h>

#include "platform/win32/win32_regional_settings.h"

namespace platform {

ports::RegionalSettings ProcessRegionalSettings::Read() const {
  return Win32RegionalSettings::ReadLocale(LOCALE_USER_DEFAULT, encoding_);
}

}  // namespace platform
