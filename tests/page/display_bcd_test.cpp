#include "page/display_bcd.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// A decimal from its digits as written: "-12.50" has four digits, two of them
// after the point; "x" stands for a nibble above 9.
engine::Decimal Bcd(std::string_view written) {
  engine::Decimal d;
  if (!written.empty() && written[0] == '-') {
    d.negative = true;
    written.remove_prefix(1);
  }
  bool after_point = false;
  for (char c : written) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    d.digits[d.count++] = c == 'x' ? 0xC : static_cast<uint8_t>(c - '0');
    if (after_point) ++d.scale;
  }
  return d;
}

std::string Fixed(const engine::Decimal& d, std::string_view separator = ".") {
  std::string out;
  page::display::AppendBcd(d, separator, out);
  return out;
}

TEST(BcdFormat, TenThousandthsWithoutTrailingZeros) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234.5000", "1234.5"},
      {"12.0000", "12"},
      {"0012.30", "12.3"},
      {"-1.5", "-1.5"},
      {".25", "0.25"},
      {"0", "0"},
      {"", "0"},
      {"-0.0000", "0"},
      {"123456789", "123456789"},
      // The count is rounded to the nearest ten-thousandth, a tie to the even one.
      {"0.00015", "0.0002"},
      {"0.00025", "0.0002"},
      {"0.000250001", "0.0003"},
      {"0.00024999", "0.0002"},
      {"-0.00005", "0"},
      {"-0.00015", "-0.0002"},
      {"9.99995", "10"},
      // The limits of a signed 64-bit count.
      {"922337203685477.5807", "922337203685477.5807"},
      {"-922337203685477.5808", "-922337203685477.5808"},
      {"922337203685477.5808", "BCD overflow"},
      {"922337203685477.58075", "BCD overflow"},  // the tie rounds up to the even count, past the limit
      {"-922337203685477.58085", "-922337203685477.5808"},  // the tie stays on the even count
      {"-922337203685477.5809", "BCD overflow"},
      {"1000000000000000", "BCD overflow"},
      {"00000000000000000000000001.5", "1.5"},
      // A nibble above 9 fails where it counts and breaks ties further back.
      {"1x.5", "BCD overflow"},
      {"1.0000x", "BCD overflow"},
      {"1.00005x", "1.0001"},
      {"1.00015x", "1.0002"},
      {"1.00004x", "1"},
  };
  for (const auto& [written, text] : cases) EXPECT_EQ(Fixed(Bcd(written)), text) << written;
}

TEST(BcdFormat, RegionalDecimalSeparator) {
  EXPECT_EQ(Fixed(Bcd("-3.1400"), ","), "-3,14");
  EXPECT_EQ(Fixed(Bcd("3.1400"), ""), "314");
}

TEST(BcdFormat, ScaleBeyondTheDigitsMeansLeadingZeros) {
  engine::Decimal d = Bcd("15");
  d.scale = 5;  // 0.00015
  EXPECT_EQ(Fixed(d), "0.0002");
  d.scale = 200;
  EXPECT_EQ(Fixed(d), "0");
}

}  // namespace
