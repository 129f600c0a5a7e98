// The user's regional settings as the number, currency, date and time display
// rules use them. Each field starts at its fall-back, the value used when the
// system gives none; an empty one-character value writes nothing.
#pragma once

#include <string>
#include <string_view>

namespace ports {

// The layouts of the Windows currency codes, by code: S the symbol, N the
// number; every other character is written as it stands.
inline constexpr std::string_view kPositiveCurrencyLayouts[4] = {"SN", "NS", "S N", "N S"};
inline constexpr std::string_view kNegativeCurrencyLayouts[16] = {
    "(SN)", "-SN",  "S-N",  "SN-",  "(NS)", "-NS",  "N-S",   "NS-",
    "-N S", "-S N", "N S-", "S N-", "S -N", "N- S", "(S N)", "(N S)"};

struct RegionalSettings {
  // The texts' encoding: UTF-8 when set, else Windows-1251. A one-character
  // value is one UTF-8 sequence in the first, one byte in the second.
  bool utf8 = false;
  std::string decimal_separator = ".";
  std::string thousands_separator = ",";
  std::string currency_symbol;
  int positive_currency_format = 0;  // kPositiveCurrencyLayouts: 0..3 (a larger value counts as 3)
  int negative_currency_format = 0;  // kNegativeCurrencyLayouts: 0..15 (a larger value counts as 15)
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
