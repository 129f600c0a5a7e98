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

#include <cstdint>
#include <string>

#include "engine/value.h"
#include "platform/ports/regional_settings.h"

namespace page::display {

void AppendDate(const engine::Date& date, const ports::RegionalSettings& regional, std::string& out);

// Milliseconds of the day; they never show.
void AppendTime(uint32_t milliseconds, const ports::RegionalSettings& regional, std::string& out);

// The date, then one blank and the time unless the time is 00:00:00.
void AppendTimestamp(const engine::Date& date, uint32_t milliseconds, const ports::RegionalSettings& regional,
                     std::string& out);

}  // namespace page::display
