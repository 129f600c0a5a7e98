// The regional settings of the running process, as the programs and the tests
// take them: on POSIX systems the locale of the calling thread (the process
// locale, set by setlocale(LC_ALL, "") at start-up; posix/posix_regional_settings.cpp),
// on Windows the user's locale items (win32/win32_regional_settings.h).
#pragma once

#include "base/text_encoding.h"
#include "platform/ports/regional_settings.h"

namespace platform {

class ProcessRegionalSettings : public ports::RegionalSettingsSource {
 public:
  // Its texts in `encoding`: Windows-1251 for the window and the default page,
  // UTF-8 (straight from the system's texts) for a UTF-8 page.
  explicit ProcessRegionalSettings(base::TextEncoding encoding = base::TextEncoding::kWindows1251)
      : encoding_(encoding) {}
  // The settings as they are now.
  ports::RegionalSettings Read() const override;

 private:
  base::TextEncoding encoding_;
};

}  // namespace platform
