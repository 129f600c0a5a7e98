// The regional settings of one page, prepared once for its many cells: the
// short date pattern is read into steps instead of at every date.
#pragma once

#include <utility>

#include "page/display_date_time.h"
#include "platform/ports/regional_settings.h"

namespace page {

class DisplaySettings {
 public:
  explicit DisplaySettings(ports::RegionalSettings regional)
      : regional_(std::move(regional)), date_pattern_(regional_) {}

  const ports::RegionalSettings& regional() const { return regional_; }
  const display::DatePattern& date_pattern() const { return date_pattern_; }

 private:
  ports::RegionalSettings regional_;
  display::DatePattern date_pattern_;
};

}  // namespace page
