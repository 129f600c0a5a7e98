// Calendar dates checked and made from day counts, for every reader that stores dates.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/value.h"

namespace engine {

// The calendar date year-month-day when it exists and lies in years 1..9999.
inline std::optional<Date> DateFromParts(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  return Date{year, static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
}

// The proleptic Gregorian date of day `days` counted from 1970-01-01 as day 0,
// when it lies in years 1..9999 (the range a Date holds); nullopt outside.
inline std::optional<Date> DateFromUnixDays(int64_t days) {
  // 0001-01-01 .. 9999-12-31, checked first so that no count can overflow below.
  if (days < -719'162 || days > 2'932'896) return std::nullopt;
  // By 400-year eras (the era-based method of H. Hinnant's "chrono-compatible
  // low-level date algorithms"), with the year starting on 1 March.
  const int64_t z = days + 719'468;
  const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const int64_t doe = z - era * 146'097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return Date{static_cast<int32_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
}

}  // namespace engine
