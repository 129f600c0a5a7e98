#include "page/display_bcd.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace page::display {
namespace {

constexpr uint64_t kLimit = uint64_t{1} << 63;  // ten-thousandths; the positive limit is one less
// Larger whole parts cannot fit whatever the decimals: 2^63 / 10^4 < 10^15.
constexpr uint64_t kMaxWhole = 1'000'000'000'000'000;

// The value's magnitude in ten-thousandths; false when it does not fit or a
// digit that matters is not a decimal digit.
bool ToTenThousandths(const table::Decimal& d, uint64_t& count) {
  const int digits = std::min<int>(d.count, static_cast<int>(d.digits.size()));
  const int whole_digits = digits - d.scale;  // may be negative: implied zeros after the point
  uint64_t whole = 0;
  for (int k = 0; k < whole_digits; ++k) {
    const uint8_t nibble = d.digits[static_cast<std::size_t>(k)];
    if (nibble > 9) return false;
    whole = whole * 10 + nibble;
    if (whole >= kMaxWhole) return false;
  }
  // Decimal j (0 first after the point) sits at digits[whole_digits + j].
  auto decimal = [&](int j) -> int {
    const int k = whole_digits + j;
    return k >= 0 && k < digits ? d.digits[static_cast<std::size_t>(k)] : 0;
  };
  uint64_t fraction = 0;
  for (int j = 0; j < 4; ++j) {
    if (decimal(j) > 9) return false;
    fraction = fraction * 10 + static_cast<uint64_t>(decimal(j));
  }
  const int next = decimal(4);
  if (next > 9) return false;
  bool rest = false;  // anything not zero behind the fifth decimal, bad nibbles included
  for (int j = 5; whole_digits + j < digits; ++j) rest = rest || decimal(j) != 0;
  count = whole * 10'000 + fraction;
  if (next > 5 || (next == 5 && (rest || (count & 1) != 0))) ++count;
  return count <= (d.negative ? kLimit : kLimit - 1);
}

}  // namespace

void AppendBcd(const table::Decimal& value, std::string_view decimal_separator, std::string& out) {
  uint64_t count = 0;
  if (!ToTenThousandths(value, count)) {
    AppendBcdOverflow(out);
    return;
  }
  if (value.negative && count != 0) out += '-';
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, count / 10'000);
  out.append(buf, r.ptr);
  uint64_t fraction = count % 10'000;
  if (fraction == 0) return;
  out += decimal_separator;
  char decimals[4];
  for (int j = 3; j >= 0; --j, fraction /= 10) decimals[j] = static_cast<char>('0' + fraction % 10);
  int n = 4;
  while (decimals[n - 1] == '0') --n;
  out.append(decimals, static_cast<std::size_t>(n));
}

void AppendBcdOverflow(std::string& out) { out += "BCD overflow"; }

}  // namespace page::display
