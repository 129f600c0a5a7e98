#include "page/display_currency.h"

#include <algorithm>
#include <cmath>

#include "page/display_digits.h"
#include "page/display_number.h"
#include "page/display_regional.h"

namespace page::display {
namespace {

// The layouts of the codes: S the symbol, N the number; every other character
// is written as it stands.
constexpr const char* kPositive[] = {"SN", "NS", "S N", "N S"};
constexpr const char* kNegative[] = {"(SN)", "-SN",  "S-N",  "SN-",  "(NS)",  "-NS",   "N-S",   "NS-",
                                     "-N S", "-S N", "N S-", "S N-", "S -N", "N- S", "(S N)", "(N S)"};

// Windows currency decimals run 0..9; the cap only keeps a wild value from
// writing megabytes per cell.
constexpr int kMaxDecimals = 99;

void AppendNumber(const Digits& d, int decimals, const ports::RegionalSettings& regional, std::string& out) {
  const std::string_view thousands = OneChar(regional.thousands_separator);
  auto digit = [&](int i) { return i >= 0 && i < d.count ? d.digit[i] : '0'; };
  if (d.count == 0 || d.exponent <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < d.exponent; ++i) {
      out += digit(i);
      const int left = d.exponent - 1 - i;
      if (left > 0 && left % 3 == 0) out += thousands;
    }
  }
  if (decimals > 0) {
    out += OneChar(regional.decimal_separator);
    const int first = d.count == 0 ? 0 : d.exponent;
    for (int j = 0; j < decimals; ++j) out += d.count == 0 ? '0' : digit(first + j);
  }
}

}  // namespace

void AppendCurrency(double value, const ports::RegionalSettings& regional, std::string& out) {
  if (!std::isfinite(value)) {
    AppendGeneralNumber(value, OneChar(regional.decimal_separator), out);
    return;
  }
  const int decimals = std::clamp(regional.currency_decimals, 0, kMaxDecimals);
  const Digits d = RoundDigits(std::fabs(value), decimals);
  if (d.count > 0 && d.exponent > 15) {
    AppendGeneralNumber(value, OneChar(regional.decimal_separator), out);
    return;
  }
  // A negative value that rounds to zero shows as a plain zero.
  const bool negative = value < 0 && d.count > 0;
  const char* layout = negative ? kNegative[std::clamp(regional.negative_currency_format, 0, 15)]
                                : kPositive[std::clamp(regional.positive_currency_format, 0, 3)];
  for (const char* p = layout; *p; ++p) {
    if (*p == 'S') {
      out += regional.currency_symbol;
    } else if (*p == 'N') {
      AppendNumber(d, decimals, regional, out);
    } else {
      out += *p;
    }
  }
}

}  // namespace page::display
