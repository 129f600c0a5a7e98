#include "platform/posix/posix_regional_settings.h"

namespace platform {

ports::RegionalSettings PosixRegionalSettings::Read() const { return {}; }

}  // namespace platform
