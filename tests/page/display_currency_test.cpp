/*
 * Checks how page::display::AppendCurrency lays out a double as money under given regional
 * settings. Each test fills a RegionalSettings, by hand or through Dollars, and passes it with the
 * value to Currency, which returns the appended text for comparison. The cases cover symbol and
 * sign placement, digit grouping, rounding, and the change to the general number format for
 * amounts with too many integer digits.
 */
#include "page/display_currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

ports::RegionalSettings Dollars(int decimals) {
  // The separators and layout codes keep the defaults of RegionalSettings; expected texts below
  // depend on them, as in "$1,234.5" and "($0.01)".
  ports::RegionalSettings r;
  r.currency_symbol = "$";
  r.currency_decimals = decimals;
  return r;
}

std::string Currency(double value, const ports::RegionalSettings& r) {
  std::string out;
  page::display::AppendCurrency(value, r, out);
  return out;
}

TEST(CurrencyFormat, RublesWithBlankGroupsAndDecimalComma) {
  ports::RegionalSettings r;
  r.decimal_separator = ",";
  r.thousands_separator = " ";
  r.currency_symbol = "\xF0.";  // "р." in Windows-1251
  r.currency_decimals = 2;
  r.positive_currency_format = 3;
  r.negative_currency_format = 8;
  EXPECT_EQ(Currency(1234.5, r), "1 234,50 \xF0.");
  EXPECT_EQ(Currency(-1234567.891, r), "-1 234 567,89 \xF0.");
}

TEST(CurrencyFormat, PositiveCodes) {
  const char* expected[] = {"$1,234.5", "1,234.5$", "$ 1,234.5", "1,234.5 $", "1,234.5 $", "$1,234.5"};
  // Code -1 must give the same text as code 0, so values on both sides of 0 to 3 are covered.
  const int codes[] = {0, 1, 2, 3, 4 /* above 3 counts as 3 */, -1};
  for (int i = 0; i < 6; ++i) {
    ports::RegionalSettings r = Dollars(1);
    r.positive_currency_format = codes[i];
    EXPECT_EQ(Currency(1234.5, r), expected[i]) << "code " << codes[i];
  }
}

TEST(CurrencyFormat, NegativeCodesLayOutAsWindowsDocumentsThem) {
  // The index in this array is the format code. -1.1 at one decimal needs no grouping, so the
  // texts differ just in where the sign, symbol, blank and parentheses stand.
  const char* expected[] = {"($1.1)", "-$1.1",  "$-1.1",  "$1.1-",  "(1.1$)", "-1.1$",  "1.1-$",   "1.1$-",
                            "-1.1 $", "-$ 1.1", "1.1 $-", "$ 1.1-", "$ -1.1", "1.1- $", "($ 1.1)", "(1.1 $)"};
  for (int code = 0; code < 16; ++code) {
    ports::RegionalSettings r = Dollars(1);
    r.negative_currency_format = code;
    EXPECT_EQ(Currency(-1.1, r), expected[code]) << "code " << code;
  }
  ports::RegionalSettings r = Dollars(1);
  // A code above 15 takes the layout of 15.
  r.negative_currency_format = 99;
  EXPECT_EQ(Currency(-1.1, r), "(1.1 $)");
}

// A long symbol is written whole, whatever the layout.
TEST(CurrencyFormat, LongSymbol) {
  ports::RegionalSettings r = Dollars(2);
  r.currency_symbol = std::string(40, 'S');
  r.negative_currency_format = 14;  // (S N)
  EXPECT_EQ(Currency(-1234.5, r), "(" + r.currency_symbol + " 1,234.50)");
  r.positive_currency_format = 1;  // NS
  EXPECT_EQ(Currency(7, r), "7.00" + r.currency_symbol);
}

struct Case {
  double value;
  int decimals;
  const char* text;
};

TEST(CurrencyFormat, RoundsOnceAtTheCoarserOfDecimalsAndFifteenDigits) {
  const Case cases[] = {
      {0.125, 2, "$0.13"},  // an exact binary tie goes away from zero
      {0.375, 2, "$0.38"},
      {2.675, 2, "$2.67"},  // 2.67499999999999982236431605997495353221893310546875
      {1.005, 2, "$1.00"},
      {0.005, 2, "$0.01"},
      {0.004, 2, "$0.00"},
      {0.5, 0, "$1"},
      {2.5, 0, "$3"},
      {1234.5, 0, "$1,235"},
      {0, 2, "$0.00"},
      {0.05, 4, "$0.0500"},
      {123.0, 3, "$123.000"},
      {999.9999, 3, "$1,000.000"},
      // 15 significant digits are coarser than two decimals here.
      {123456789012345.67, 2, "$123,456,789,012,346.00"},
      {1e14, 9, "$100,000,000,000,000.000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency(c.value, Dollars(c.decimals)), c.text) << c.value;
}

TEST(CurrencyFormat, NegativeRoundingToZeroTakesThePositiveLayout) {
  ports::RegionalSettings r = Dollars(2);
  // -0.004 becomes 0.00 at two decimals, so the sign is dropped after rounding; -0.005 becomes
  // 0.01 and keeps the parentheses.
  EXPECT_EQ(Currency(-0.004, r), "$0.00");
  EXPECT_EQ(Currency(-0.0, r), "$0.00");
  EXPECT_EQ(Currency(-0.005, r), "($0.01)");
}

TEST(CurrencyFormat, MoreThanFifteenIntegerDigitsFallBackToTheGeneralFormat) {
  ports::RegionalSettings r = Dollars(2);
  r.decimal_separator = ",";
  // In the general format the decimal separator still applies, while symbol, grouping and fixed
  // decimals drop out: -2.5e20 gives -2,5E20.
  EXPECT_EQ(Currency(1e16, r), "1E16");
  EXPECT_EQ(Currency(-2.5e20, r), "-2,5E20");
  EXPECT_EQ(Currency(999999999999999.9, r), "1E15");  // 16 integer digits once rounded
  r.thousands_separator = ".";
  EXPECT_EQ(Currency(999999999999999.0, r), "$999.999.999.999.999,00");  // 15 still fit
  EXPECT_EQ(Currency(std::numeric_limits<double>::infinity(), r), "INF");
  EXPECT_EQ(Currency(-std::numeric_limits<double>::infinity(), r), "-INF");
  EXPECT_EQ(Currency(std::nan(""), r), "NAN");
}

TEST(CurrencyFormat, EmptySeparatorsWriteNothing) {
  ports::RegionalSettings r = Dollars(2);
  r.thousands_separator = "";
  r.decimal_separator = "";
  // The integer digits 1234567 and the decimals 50 simply run together.
  EXPECT_EQ(Currency(1234567.5, r), "$123456750");
  r.thousands_separator = " x";  // one character: the first
  r.decimal_separator = ",.";
  EXPECT_EQ(Currency(1234567.5, r), "$1 234 567,50");
}

}  // namespace
