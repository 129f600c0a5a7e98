// The regional settings of one page, prepared once for its many cells (the
// short date pattern is read into steps instead of at every date), and whether
// its cells are escaped.
#pragma once

#include <utility>

#include "page/display_date_time.h"
#include "platform/ports/regional_settings.h"

namespace page {

class DisplaySettings {
 public:
  // `escape`: cells' <, >, & and " become character references, for tables
  // whose texts are not trusted.
  explicit DisplaySettings(ports::RegionalSettings regional, bool escape = false)
      : regional_(std::move(regional)), date_pattern_(regional_), escape_(escape) {}

  const ports::RegionalSettings& regional() const { return regional_; }
  const display::DatePattern& date_pattern() const { return date_pattern_; }
  bool escape() const { return escape_; }

 private:
  ports::RegionalSettings regional_;
  display::DatePattern date_pattern_;
  bool escape_;
};

}  // namespace page
