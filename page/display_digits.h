// Decimal digits of a double, rounded once on its exact binary value with ties
// away from zero: the general number and currency formats both start here.
#pragma once

#include <climits>

namespace page::display {

// value = 0.d1 d2 ... dn x 10^exponent; count 0 means the value rounded to zero.
// Trailing zeros are dropped, so count <= 15.
struct Digits {
  char digit[16] = {};
  int count = 0;
  int exponent = 0;
};

inline constexpr int kNoDecimalLimit = INT_MAX;

// Rounds `magnitude` (finite, not negative; anything else gives zero) to 15
// significant digits, or to `decimals` places after the point when that is
// coarser.
Digits RoundDigits(double magnitude, int decimals = kNoDecimalLimit);

// The same digits from the double's shortest and, near a tie, its exact decimal
// text alone, without the integer shortcuts: what those are checked against.
Digits RoundDigitsByText(double magnitude, int decimals = kNoDecimalLimit);

}  // namespace page::display
