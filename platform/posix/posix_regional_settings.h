// The regional settings of a POSIX locale: LC_NUMERIC, LC_MONETARY and
// LC_TIME, read through localeconv() and nl_langinfo() and converted from the
// locale's encoding to UTF-8, then to the encoding asked for. The mapping of each value is in
// posix_locale_mapping.h; ProcessRegionalSettings reads the process locale
// the same way.
#pragma once

#include <optional>

#include "base/text_encoding.h"
#include "platform/ports/regional_settings.h"

namespace platform {

// The settings of a locale by name ("ru_RU.UTF-8"), leaving the process locale
// alone; nullopt when the system has no such locale.
std::optional<ports::RegionalSettings> ReadPosixLocale(
    const char* name, base::TextEncoding encoding = base::TextEncoding::kWindows1251);

}  // namespace platform
