// The regional settings from the process locale (set by setlocale(LC_ALL, "") at
// start-up): LC_NUMERIC, LC_MONETARY and LC_TIME, read through localeconv() and
// nl_langinfo() and converted from the locale's encoding to Windows-1251. The
// mapping of each value is in posix_locale_mapping.h.
#pragma once

#include <optional>

#include "platform/ports/regional_settings.h"

namespace platform {

class PosixRegionalSettings : public ports::RegionalSettingsSource {
 public:
  // The locale of the calling thread as it is now.
  ports::RegionalSettings Read() const override;

  // The settings of a locale by name ("ru_RU.UTF-8"), leaving the process locale
  // alone; nullopt when the system has no such locale.
  static std::optional<ports::RegionalSettings> ReadLocale(const char* name);
};

}  // namespace platform
