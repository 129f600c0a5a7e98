#include "page/display_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "page/display_digits.h"

namespace page::display {

void AppendGeneralNumber(double value, std::string_view decimal_separator, std::string& out) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  // A whole number below 10^15 is its own 15 digits: nothing to round, and the
  // many integer columns skip the digits' detour.
  const double magnitude = std::fabs(value);
  if (magnitude >= 1 && magnitude < 1e15) {
    const auto whole = static_cast<int64_t>(magnitude);
    if (static_cast<double>(whole) == magnitude) {
      char buf[20];
      char* p = buf;
      if (value < 0) *p++ = '-';
      p = std::to_chars(p, buf + sizeof buf, whole).ptr;
      out.append(buf, p);
      return;
    }
  }
  const Digits d = RoundDigits(magnitude);
  if (d.count == 0) {
    out += '0';
    return;
  }
  // Written into a buffer first: one append per cell is much faster than one
  // per character. The longest text is "-0.000" and 15 digits, with a
  // separator of one character: up to 4 bytes in UTF-8.
  char buf[48];
  char* p = buf;
  const std::string_view separator = decimal_separator.substr(0, 4);
  // Nearly always one byte: no library call for it.
  const auto put_separator = [&separator](char* at) {
    if (separator.size() == 1) {
      *at = separator[0];
      return at + 1;
    }
    return std::copy(separator.begin(), separator.end(), at);
  };
  if (value < 0) *p++ = '-';
  const char* digits = d.digit;
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -3 && e <= 15) {
    if (e > 0) {
      const int whole = std::min(n, e);
      p = std::copy(digits, digits + whole, p);
      p = std::fill_n(p, e - whole, '0');
      if (n > e) {
        p = put_separator(p);
        p = std::copy(digits + e, digits + n, p);
      }
    } else {
      *p++ = '0';
      p = put_separator(p);
      p = std::fill_n(p, -e, '0');
      p = std::copy(digits, digits + n, p);
    }
  } else {
    *p++ = digits[0];
    if (n > 1) {
      p = put_separator(p);
      p = std::copy(digits + 1, digits + n, p);
    }
    *p++ = 'E';
    p = std::to_chars(p, buf + sizeof buf, e - 1).ptr;
  }
  out.append(buf, p);
}

}  // namespace page::display
