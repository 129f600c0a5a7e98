#include "page/display_currency.h"

#include <algorithm>
#include <cmath>

#include "page/display_digits.h"
#include "page/display_number.h"
#include "page/display_regional.h"

namespace page::display {
namespace {

// Windows currency decimals run 0..9; the cap only keeps a wild value from
// writing megabytes per cell.
constexpr int kMaxDecimals = 99;

// Room for N: at most 15 whole digits (more fall back to the general format),
// 4 group marks and the separator of up to 4 bytes each (a UTF-8 character),
// and the decimals.
constexpr std::size_t kNumberRoom = 15 + 5 * 4 + kMaxDecimals;
// Symbols longer than this take the slow road: one append per piece.
constexpr std::size_t kShortSymbol = 16;

// N: the whole digits grouped by threes, then the decimals, written at `p`;
// returns the end.
char* WriteNumber(const Digits& d, int decimals, const ports::RegionalSettings& regional, char* p) {
  const std::string_view thousands = OneChar(regional, regional.thousands_separator);
  const std::string_view separator = OneChar(regional, regional.decimal_separator);
  auto digit = [&](int i) { return i >= 0 && i < d.count ? d.digit[i] : '0'; };
  const int whole = d.count == 0 ? 0 : d.exponent;
  if (whole <= 0) *p++ = '0';
  // A mark after every third digit from the right, counted down, not divided.
  int before_mark = (whole - 1) % 3 + 1;
  for (int i = 0; i < whole; ++i) {
    *p++ = digit(i);
    if (--before_mark == 0 && i + 1 < whole) {
      p = std::copy(thousands.begin(), thousands.end(), p);
      before_mark = 3;
    }
  }
  if (decimals > 0) {
    p = std::copy(separator.begin(), separator.end(), p);
    for (int j = 0; j < decimals; ++j) *p++ = digit(whole + j);
  }
  return p;
}

}  // namespace

void AppendCurrency(double value, const ports::RegionalSettings& regional, std::string& out) {
  if (!std::isfinite(value)) {
    AppendGeneralNumber(value, OneChar(regional, regional.decimal_separator), out);
    return;
  }
  const int decimals = std::clamp(regional.currency_decimals, 0, kMaxDecimals);
  const Digits d = RoundDigits(std::fabs(value), decimals);
  if (d.count > 0 && d.exponent > 15) {
    AppendGeneralNumber(value, OneChar(regional, regional.decimal_separator), out);
    return;
  }
  // A negative value that rounds to zero shows as a plain zero.
  const bool negative = value < 0 && d.count > 0;
  const std::string_view layout =
      negative ? ports::kNegativeCurrencyLayouts[std::clamp(regional.negative_currency_format, 0, 15)]
               : ports::kPositiveCurrencyLayouts[std::clamp(regional.positive_currency_format, 0, 3)];
  // The whole cell goes into a buffer first, so it costs one append.
  const std::string& symbol = regional.currency_symbol;
  if (symbol.size() <= kShortSymbol) {
    char buf[kNumberRoom + 2 * kShortSymbol + 4];
    char* w = buf;
    for (const char c : layout) {
      if (c == 'S') {
        w = std::copy(symbol.begin(), symbol.end(), w);
      } else if (c == 'N') {
        w = WriteNumber(d, decimals, regional, w);
      } else {
        *w++ = c;
      }
    }
    out.append(buf, w);
    return;
  }
  for (const char c : layout) {
    if (c == 'S') {
      out += symbol;
    } else if (c == 'N') {
      char buf[kNumberRoom];
      out.append(buf, WriteNumber(d, decimals, regional, buf));
    } else {
      out += c;
    }
  }
}

}  // namespace page::display
