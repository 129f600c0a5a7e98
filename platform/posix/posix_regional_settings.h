#pragma once

#include "platform/ports/regional_settings.h"

namespace platform {

// The regional settings from the process locale (set by setlocale(LC_ALL, "") at
// start-up), converted to Windows-1251.
class PosixRegionalSettings : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override;
};

}  // namespace platform
