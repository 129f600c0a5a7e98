// The user's regional settings as the number, currency, date and time display
// rules use them. Each field starts at its fall-back, the value used when the
// system gives none; an empty one-character value writes nothing.
#pragma once

#include <string>

namespace ports {

struct RegionalSettings {
  std::string decimal_separator = ".";
  std::string thousands_separator = ",";
  std::string currency_symbol;
  int positive_currency_format = 0;  // 0..3 (a larger value counts as 3)
  int negative_currency_format = 0;  // 0..15 (a larger value counts as 15)
  int currency_decimals = 0;
  std::string date_separator = "/";
  std::string short_date_format = "m/d/yy";
  std::string time_separator = ":";
  std::string am_string = "am";
  std::string pm_string = "pm";
  bool hours_leading_zero = false;
  bool clock_24_hour = false;
  bool marker_in_front = false;
};

// Reads the settings of this moment, so a page always uses the current ones.
class RegionalSettingsSource {
 public:
  virtual ~RegionalSettingsSource() = default;
  virtual RegionalSettings Read() const = 0;
};

}  // namespace ports
