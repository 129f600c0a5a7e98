#include "page/display_number.h"

#include <charconv>
#include <cmath>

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
  const Digits d = RoundDigits(std::fabs(value));
  if (d.count == 0) {
    out += '0';
    return;
  }
  if (value < 0) out += '-';
  const std::string_view digits(d.digit, static_cast<std::size_t>(d.count));
  const int e = d.exponent;
  if (e >= -3 && e <= 15) {
    if (e > 0) {
      const auto whole = static_cast<std::size_t>(e);
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += decimal_separator;
        out += digits.substr(whole);
      }
    } else {
      out += '0';
      out += decimal_separator;
      out.append(static_cast<std::size_t>(-e), '0');
      out += digits;
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += decimal_separator;
    out += digits.substr(1);
  }
  out += 'E';
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, e - 1);
  out.append(buf, r.ptr);
}

}  // namespace page::display
