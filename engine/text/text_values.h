// Values of a text table as written in the file: numbers, logicals, dates and
// times in text form (docs/formats/text-tables.md, "Values"). Each parser trims
// blanks and tabs first and gives nullopt for text it cannot read; the reader
// shows such a value as null, as it does a blank one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/value.h"

namespace engine::text {

std::string_view TrimBlanks(std::string_view s);

// An optional sign and digits; a fraction of zeros only ("12.00") is allowed.
std::optional<int64_t> ParseInteger(std::string_view s);

// Sign, digits with an optional point, an optional exponent ("1234.", "-.5", "1e3").
std::optional<double> ParseFloat(std::string_view s);

// T, TRUE, Y, YES, 1 and F, FALSE, N, NO, 0, in any letter case.
std::optional<bool> ParseLogical(std::string_view s);

// m/d/y (the old engine's default order), d.m.y, y-m-d, m-d-y and yyyymmdd; a
// year of one or two digits is in the 1900s. Impossible dates give nullopt.
std::optional<Date> ParseDate(std::string_view s);

// h:mm, h:mm:ss, h:mm:ss.fff, each with an optional AM or PM: milliseconds of
// the day.
std::optional<uint32_t> ParseTime(std::string_view s);

struct Stamp {
  Date date;
  uint32_t milliseconds = 0;
};

// A date, then blanks and a time; a date alone is its midnight.
std::optional<Stamp> ParseTimestamp(std::string_view s);

}  // namespace engine::text
