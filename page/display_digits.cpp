#include "page/display_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace page::display {
namespace {

constexpr int kSignificant = 15;

// A significand of `count` digits: value = d1.d2... x 10^power.
struct Scientific {
  const char* digits;
  int count;
  int power;
};

// Parses "d.ddd...e+XX" as std::to_chars writes it, the point left out.
Scientific Parse(char* begin, char* end) {
  char* e = std::find(begin, end, 'e');
  int power = 0;
  const char* p = e + 1;
  if (*p == '+') ++p;
  std::from_chars(p, end, power);
  // Close the gap of the point so the digits are contiguous.
  int count = 1;
  if (e - begin > 1) {
    std::copy(begin + 2, e, begin + 1);
    count = static_cast<int>(e - begin) - 1;
  }
  return {begin, count, power};
}

int KeptDigits(int exponent, int decimals) {
  if (decimals == kNoDecimalLimit) return kSignificant;
  // exponent + decimals, without overflow for any int decimals.
  long long at = static_cast<long long>(exponent) + decimals;
  return static_cast<int>(std::min<long long>(kSignificant, at));
}

// Rounds at the digit `keep`; returns false when the digits given are not
// enough to tell an exact tie from a value near it.
bool RoundAt(const Scientific& s, int decimals, bool exact, Digits& out) {
  out = Digits{};
  int exponent = s.power + 1;
  int keep = KeptDigits(exponent, decimals);
  if (keep < 0) return true;
  auto at = [&](int i) { return i < s.count ? s.digits[i] : '0'; };
  bool up = at(keep) >= '5';
  if (!exact && at(keep) == '5' &&
      std::all_of(s.digits + keep + 1, s.digits + s.count, [](char c) { return c == '0'; })) {
    return false;
  }
  int n = std::min(keep, s.count);
  std::copy(s.digits, s.digits + n, out.digit);
  if (up) {
    int i = n - 1;
    while (i >= 0 && out.digit[i] == '9') --i;
    if (i < 0) {
      out.digit[0] = '1';
      n = 1;
      ++exponent;
    } else {
      ++out.digit[i];
      n = i + 1;
    }
  }
  while (n > 0 && out.digit[n - 1] == '0') --n;
  out.count = n;
  out.exponent = n == 0 ? 0 : exponent;
  return true;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
constexpr double kFifteenDigits = 1e15;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of a whole number m standing for m x 10^-places, trailing zeros
// dropped; m below 10^15. Written straight into the digits: this runs once per
// number cell, and std::to_chars plus a copy cost three times as much.
void FromInteger(uint64_t m, int places, Digits& out) {
  out = Digits{};
  if (m == 0) return;
  int zeros = 0;
  while (m % 10 == 0) {
    m /= 10;
    ++zeros;
  }
  int n = 1;
  for (uint64_t bound = 10; n < kSignificant && m >= bound; bound *= 10) ++n;
  // Two digits a division, from the right.
  int i = n;
  for (; m >= 100; m /= 100) {
    i -= 2;
    std::memcpy(out.digit + i, kDigitPairs + 2 * (m % 100), 2);
  }
  if (m >= 10) {
    std::memcpy(out.digit + i - 2, kDigitPairs + 2 * m, 2);
  } else {
    out.digit[i - 1] = static_cast<char>('0' + m);
  }
  out.count = n;
  out.exponent = n + zeros - places;
}

// Most stored numbers are short decimals (whole numbers, amounts in cents). When
// m x 10^-k with m below 10^15 reads back as the same double, that decimal is
// nearer the exact value than any rounding midpoint of 15 digits or of a coarser
// place, so it is the rounded value whenever it has no digit past that place.
// The product x 10^k is rounded to the nearest whole number: it is off by an ulp
// for most decimals (0.29 x 100 is 28.999999999999996), and the division that
// reads m back is what proves the candidate.
bool ShortDecimal(double magnitude, int decimals, Digits& out) {
  if (magnitude >= kFifteenDigits || magnitude < 1e-5) return false;
  for (int k = 0; k < static_cast<int>(std::size(kPowersOfTen)); ++k) {
    const double product = magnitude * kPowersOfTen[k];
    if (product >= kFifteenDigits) return false;
    // Rounded by the cast, not by std::nearbyint, a library call here.
    const double m = static_cast<double>(static_cast<int64_t>(product + 0.5));
    if (m >= kFifteenDigits) return false;
    if (m / kPowersOfTen[k] != magnitude) continue;
    FromInteger(static_cast<uint64_t>(m), k, out);
    if (out.count > KeptDigits(out.exponent, decimals)) return false;
    return true;
  }
  return false;
}

// Rounding to a fixed number of places (currency) in whole numbers: y = x 10^d
// is one correctly rounded product, so the exact x 10^d lies within 2^-53 y of
// it. Unless y's fraction is that close to one half, the exact value rounds
// (ties away from zero) to the same whole number as y. Below 9 x 10^14 the
// places are coarser than 15 significant digits, so they alone decide.
bool FixedPlaces(double magnitude, int decimals, Digits& out) {
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
  const double y = magnitude * kPowersOfTen[decimals];
  if (!(y < 9e14)) return false;
  const double whole = std::floor(y);
  const double fraction = y - whole;  // exact: y and whole share y's ulp
  const double margin = y * 0x1p-50;
  if (std::fabs(fraction - 0.5) <= margin) return false;
  FromInteger(static_cast<uint64_t>(fraction > 0.5 ? whole + 1 : whole), decimals, out);
  return true;
}

}  // namespace

Digits RoundDigitsByText(double magnitude, int decimals) {
  Digits out;
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return out;
  // The shortest digits that read back as the same double lie on the same side
  // of every rounding midpoint as the exact value, unless they are the midpoint
  // itself: only then does the exact expansion decide.
  // Subnormals hold fewer digits than that reasoning needs.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  if (magnitude >= std::numeric_limits<double>::min() && RoundAt(Parse(buf, r.ptr), decimals, false, out))
    return out;
  // A double's exact decimal expansion has at most 767 significant digits.
  char exact[800];
  r = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 766);
  RoundAt(Parse(exact, r.ptr), decimals, true, out);
  return out;
}

Digits RoundDigits(double magnitude, int decimals) {
  Digits out;
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return out;  // the callers write those themselves
  if (decimals != kNoDecimalLimit && FixedPlaces(magnitude, decimals, out)) return out;
  if (ShortDecimal(magnitude, decimals, out)) return out;
  return RoundDigitsByText(magnitude, decimals);
}

}  // namespace page::display
