#include "page/display_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace {

using page::display::Digits;
using page::display::kNoDecimalLimit;
using page::display::RoundDigits;
using page::display::RoundDigitsByText;

std::string Text(const Digits& d) { return std::string(d.digit, d.count) + "e" + std::to_string(d.exponent); }

// The shortcuts must give exactly the digits of the text path: every decimal
// setting a currency can have, and the general format's 15 digits.
void ExpectSameAsText(std::string_view family, const std::function<double(std::mt19937_64&)>& draw) {
  constexpr int kDecimals[] = {kNoDecimalLimit, 0, 1, 2, 3, 4, 6, 9, 19, 20};
  std::mt19937_64 random(7);
  int failures = 0;
  for (int i = 0; i < 60000 && failures < 10; ++i) {
    const double value = draw(random);
    for (int decimals : kDecimals) {
      const std::string fast = Text(RoundDigits(value, decimals));
      const std::string text = Text(RoundDigitsByText(value, decimals));
      if (fast != text) {
        ++failures;
        ADD_FAILURE() << family << ": " << std::hexfloat << value << std::defaultfloat << " (" << value
                      << ") to " << decimals << " places: " << fast << " vs " << text;
      }
    }
  }
}

double Below(std::mt19937_64& r, uint64_t n) { return static_cast<double>(r() % n); }

// A neighbour a few ulps away, either side.
double Nudge(std::mt19937_64& r, double x) {
  const int steps = static_cast<int>(r() % 7) - 3;
  for (int s = 0; s < std::abs(steps); ++s) x = std::nextafter(x, steps < 0 ? 0.0 : INFINITY);
  return x;
}

TEST(RoundDigits, ShortcutsMatchTheTextPathOnRandomValues) {
  ExpectSameAsText("cents", [](std::mt19937_64& r) { return Below(r, 100000000000ULL) / 100.0; });
  ExpectSameAsText("eighths", [](std::mt19937_64& r) { return Below(r, 2000000) / 8.0; });
  ExpectSameAsText("decimals of any length", [](std::mt19937_64& r) {
    return Below(r, 1000000000000000ULL) / std::pow(10.0, static_cast<double>(r() % 22));
  });
  // Halves at every place: exact ties for the binary ones (x.5, x.25, x.125),
  // the nearest doubles to decimal ties for the rest, and their neighbours.
  ExpectSameAsText("near ties", [](std::mt19937_64& r) {
    const double places = static_cast<double>(r() % 8);
    return Nudge(r, (Below(r, 10000000000ULL) + 0.5) / std::pow(10.0, places));
  });
  ExpectSameAsText("binary ties", [](std::mt19937_64& r) {
    return Nudge(r, std::ldexp(Below(r, 1ULL << 40) * 2 + 1, -static_cast<int>(r() % 12) - 1));
  });
  ExpectSameAsText("any bits", [](std::mt19937_64& r) {
    const uint64_t bits = r() & 0x7FFFFFFFFFFFFFFFULL;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return std::isfinite(x) ? x : 1.0;
  });
  ExpectSameAsText("any magnitude near one", [](std::mt19937_64& r) {
    return std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(r), static_cast<int>(r() % 120) - 60);
  });
}

TEST(RoundDigits, FixedPlacesAtTheEdges) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.125, 2, "13e0"},                          // an exact tie goes away from zero
      {2.675, 2, "267e1"},                         // below its tie in binary
      {1.005, 2, "1e1"},                           // 1.00499999999999989...
      {9.995, 2, "999e1"},                         // 9.9949999999999992... stays below
      {9.9951, 2, "1e2"},                          // carries into a new digit
      {0.004, 2, "e0"},                            // rounds to zero
      {0.005, 2, "1e-1"},                          // 0.005000000000000000104...
      {899999999999.995, 2, "89999999999999e12"},  // 899999999999.994995...
      {1e13, 2, "1e14"},                           // past 15 digits: the significant digits decide
      {4.9e-324, 2, "e0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(RoundDigits(c.value, c.decimals)), c.expected) << c.value;
    EXPECT_EQ(Text(RoundDigitsByText(c.value, c.decimals)), c.expected) << c.value;
  }
}

}  // namespace
