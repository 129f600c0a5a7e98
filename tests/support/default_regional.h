// The regional settings of no locale (the defaults), for the tests of the
// generate command that do not test the settings.
#pragma once

#include "platform/ports/regional_settings.h"

namespace testing_support {

class DefaultRegional : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override { return {}; }
};

}  // namespace testing_support
