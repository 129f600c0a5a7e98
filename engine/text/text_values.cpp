/*
 * Turns the text of one field into a typed value, or nullopt if any part of it does not fit. The
 * parsers consume a view from the front and insist that nothing is left over, so "12x" is refused
 * rather than read as 12. ParseTimestamp splits its text and leaves the halves to ParseDate and
 * ParseTime. Digits and letter case are judged in ASCII, whatever the locale.
 */
#include "engine/text/text_values.h"

#include <charconv>
#include <string>

#include "engine/civil_date.h"

namespace engine::text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// `upper` must already be in capitals, as only `s` is raised.
bool EqualsUpper(std::string_view s, std::string_view upper) {
  if (s.size() != upper.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (Upper(s[i]) != upper[i]) return false;
  }
  return true;
}

// A run of 1..`max` digits at the front of `s`, removed from it.
std::optional<int> TakeDigits(std::string_view& s, std::size_t max, std::size_t* count = nullptr) {
  std::size_t n = 0;
  int value = 0;
  while (n < s.size() && IsDigit(s[n])) {
    // A run longer than `max` is refused whole, not split: "123" with `max` 2 gives nullopt and
    // leaves `s` as it was. The small limits the callers pass also keep `value` from overflowing.
    if (n == max) return std::nullopt;
    value = value * 10 + (s[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  if (count != nullptr) *count = n;
  s.remove_prefix(n);
  return value;
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<int64_t> ParseInteger(std::string_view s) {
  s = TrimBlanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const std::size_t point = s.find('.');
  if (point != std::string_view::npos) {
    // "12.00" and "12." pass as 12, while "12.50" is refused rather than rounded.
    for (char c : s.substr(point + 1)) {
      if (c != '0') return std::nullopt;
    }
    s = s.substr(0, point);
  }
  // Catches a blank field, a lone sign and ".00", which has no digit before the point.
  if (s.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (negative) {
    // The negative side reaches one further, to 9223372036854775808. The subtraction is done
    // unsigned because that magnitude does not fit in an int64_t before it is negated.
    if (magnitude > uint64_t{1} << 63) return std::nullopt;
    return static_cast<int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

// Checks the whole shape by hand before converting, since from_chars alone would also accept "inf"
// and "nan" and would stop without an error before trailing text.
std::optional<double> ParseFloat(std::string_view s) {
  s = TrimBlanks(s);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t number_start = !s.empty() && s[0] == '+' ? 1 : 0;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "1234." and "-.5" pass but "." does not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // from_chars is exact and ignores the locale; it takes no leading '+'.
  const std::string_view number = s.substr(number_start);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (end != number.data() + number.size()) return std::nullopt;
  // A number beyond the range of double, such as "1e999", becomes null instead of infinity.
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  return value;
}

std::optional<bool> ParseLogical(std::string_view s) {
  s = TrimBlanks(s);
  for (std::string_view t : {"T", "TRUE", "Y", "YES", "1"}) {
    if (EqualsUpper(s, t)) return true;
  }
  for (std::string_view f : {"F", "FALSE", "N", "NO", "0"}) {
    if (EqualsUpper(s, f)) return false;
  }
  return std::nullopt;
}

std::optional<Date> ParseDate(std::string_view s) {
  s = TrimBlanks(s);
  if (s.size() == 8 && s.find_first_not_of("0123456789") == std::string_view::npos) {
    // For "20240315" the divisions give 2024, 3 and 15. Eight digits fit in an int, so stoi cannot
    // throw here.
    const int v = std::stoi(std::string(s));
    return DateFromParts(v / 10000, v / 100 % 100, v % 100);
  }
  std::size_t first_len = 0;
  std::size_t last_len = 0;
  const auto a = TakeDigits(s, 4, &first_len);
  if (!a || s.empty()) return std::nullopt;
  const char sep = s[0];
  if (sep != '/' && sep != '.' && sep != '-') return std::nullopt;
  s.remove_prefix(1);
  const auto b = TakeDigits(s, 2);
  if (!b || s.empty() || s[0] != sep) return std::nullopt;
  s.remove_prefix(1);
  const auto c = TakeDigits(s, 4, &last_len);
  if (!c || !s.empty()) return std::nullopt;
  // The length as written decides, not the value: "05" is 1905, but "0005" is the year 5.
  const auto year = [](int y, std::size_t len) { return len <= 2 ? 1900 + y : y; };
  // Only a dash after four digits means year first; with other separators a first part of more
  // than two digits is refused. "3.4.05" is then 3 April 1905, while "3/4/05" and "3-4-05" are 4
  // March 1905.
  if (sep == '-' && first_len == 4) return DateFromParts(*a, *b, *c);
  if (first_len > 2) return std::nullopt;
  if (sep == '.') return DateFromParts(year(*c, last_len), *b, *a);
  return DateFromParts(year(*c, last_len), *a, *b);
}

std::optional<uint32_t> ParseTime(std::string_view s) {
  s = TrimBlanks(s);
  // Stays unset without AM or PM; the hour is then read on the 24-hour clock.
  std::optional<bool> pm;
  if (s.size() >= 2) {
    const std::string_view tail = s.substr(s.size() - 2);
    if (EqualsUpper(tail, "AM") || EqualsUpper(tail, "PM")) {
      pm = EqualsUpper(tail, "PM");
      s = TrimBlanks(s.substr(0, s.size() - 2));
    }
  }
  auto hour = TakeDigits(s, 2);
  if (!hour || s.empty() || s[0] != ':') return std::nullopt;
  s.remove_prefix(1);
  std::size_t len = 0;
  const auto minute = TakeDigits(s, 2, &len);
  if (!minute || len != 2 || *minute > 59) return std::nullopt;
  int second = 0;
  int millis = 0;
  if (!s.empty() && s[0] == ':') {
    s.remove_prefix(1);
    const auto sec = TakeDigits(s, 2, &len);
    if (!sec || len != 2 || *sec > 59) return std::nullopt;
    second = *sec;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      std::size_t n = 0;
      // The weight falls from 100 to 10, 1 and 0, so ".5" gives 500 and ".1239" gives 123: digits
      // after the third are accepted but add nothing.
      int scale = 100;
      while (n < s.size() && IsDigit(s[n])) {
        millis += (s[n] - '0') * scale;
        scale /= 10;
        ++n;
      }
      if (n == 0) return std::nullopt;
      s.remove_prefix(n);
    }
  }
  if (!s.empty()) return std::nullopt;
  if (pm) {
    // With AM or PM, hours 0 and 13 are refused. The remainder by 12 then makes 12 AM hour 0, 12
    // PM hour 12 and 3 PM hour 15.
    if (*hour < 1 || *hour > 12) return std::nullopt;
    *hour = *hour % 12 + (*pm ? 12 : 0);
  }
  if (*hour > 23) return std::nullopt;
  // "1:02:03.5" gives (62 * 60 + 3) * 1000 + 500 = 3723500. The largest result, 86399999, fits in
  // an int.
  return static_cast<uint32_t>(((*hour * 60 + *minute) * 60 + second) * 1000 + millis);
}

std::optional<Stamp> ParseTimestamp(std::string_view s) {
  s = TrimBlanks(s);
  const std::size_t blank = s.find_first_of(" \t");
  // Without a blank the whole text is the date. Splitting at the first blank keeps a later one
  // with the time, so "3/4/1999 5:30 PM" passes " 5:30 PM" on to ParseTime, which trims it.
  const auto date = ParseDate(s.substr(0, blank));
  if (!date) return std::nullopt;
  if (blank == std::string_view::npos) return Stamp{*date, 0};
  const auto time = ParseTime(s.substr(blank));
  if (!time) return std::nullopt;
  return Stamp{*date, *time};
}

}  // namespace engine::text
