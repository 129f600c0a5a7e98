// Dates in the regional short date pattern, times in the long time pattern
// that the regional clock flags compose.
//
// Short date patterns: d and dd (day), m and mm (month), y or yy (two-digit
// year), yyy or yyyy (four-digit year), in either letter case; "/" writes the
// date separator; text in single or double quotes is written as it stands;
// anything else, longer letter runs such as ddd or mmmm included, is literal.
//
// The long time pattern is h (or hh with the leading-zero flag), then
// ":mm:ss" with ":" the time separator; a 12-hour clock adds the AM or PM
// string in front ("AMPM ") or behind (" AMPM"), writes hour 0 as 12 and
// 13..23 as 1..11.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/regional_settings.h"
#include "table/value.h"

namespace page::display {

// One step of a short date pattern; a literal is pattern[offset, offset + length).
struct DateStep {
  enum Kind : uint8_t { kLiteral, kSeparator, kDay, kDay2, kMonth, kMonth2, kYear2, kYear4 };
  Kind kind = kLiteral;
  std::size_t offset = 0;
  std::size_t length = 0;
};

// Reads the step at pattern[i] (i < pattern.size()); returns where the next begins.
std::size_t NextDateStep(std::string_view pattern, std::size_t i, DateStep& step);

// A short date pattern read into steps once, for the many dates of a page.
class DatePattern {
 public:
  explicit DatePattern(const ports::RegionalSettings& regional);

 private:
  friend void AppendDate(const table::Date& date, const DatePattern& pattern, std::string& out);
  std::string pattern_;
  std::string separator_;
  std::vector<DateStep> steps_;
  std::size_t longest_ = 0;  // the longest text the steps can write
};

void AppendDate(const table::Date& date, const DatePattern& pattern, std::string& out);

// Milliseconds of the day; they never show.
void AppendTime(uint32_t milliseconds, const ports::RegionalSettings& regional, std::string& out);

// The date, then one blank and the time unless the time is 00:00:00.
void AppendTimestamp(const table::Date& date, uint32_t milliseconds, const DatePattern& pattern,
                     const ports::RegionalSettings& regional, std::string& out);

}  // namespace page::display
