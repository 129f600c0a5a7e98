/*
 * Turns the raw bytes of one field into a C++ value, with an empty optional where the bytes are
 * blank, malformed or out of range. The functions share no state and can be called in any order.
 * Those taking a bare pointer read 4 or 8 bytes with no length check, so the field's length must
 * be settled first, as DecodingOf does when it picks a decoding. FoxInt, FoxMoney and FoxDouble
 * accept every bit pattern and so cannot report a null themselves. Both timestamp formats are
 * reduced to Unix milliseconds and split into date and time in one place.
 */
#include "engine/dbase/dbf_values.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/civil_date.h"

namespace engine::dbase {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Built from shifts, so neither the host's byte order nor the alignment of `p` matters. The casts
// come before the shifts because a byte promotes to int, and shifting it by 24 could reach the
// sign bit.
uint32_t U32BE(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
uint64_t U64BE(const unsigned char* p) { return (static_cast<uint64_t>(U32BE(p)) << 32) | U32BE(p + 4); }
uint32_t U32LE(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64LE(const unsigned char* p) { return U32LE(p) | (static_cast<uint64_t>(U32LE(p + 4)) << 32); }

bool AllZero(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

constexpr int64_t kMsPerDay = 86'400'000;
// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kUnixDayOfYear1 = -719'162;
// The Julian day number of 1970-01-01.
constexpr int64_t kJulianDayOfUnixEpoch = 2'440'588;

std::optional<Timestamp> FromUnixMilliseconds(int64_t ms) {
  int64_t days = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  // Division truncates towards zero, so times before 1970 need flooring: -1 ms gives day 0 and
  // rest -1, which becomes day -1 and 86399999, the last millisecond of 1969-12-31.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  auto date = DateFromUnixDays(days);
  if (!date) return std::nullopt;
  return Timestamp{*date, static_cast<uint32_t>(rest)};
}

}  // namespace

// The result is a view into the caller's bytes and lives no longer than they do. An all-blank
// field is null, but one that starts with a NUL is an empty text. Blanks are trimmed before the
// cut at the NUL, so blanks standing just ahead of a NUL are kept.
std::optional<std::string_view> CharacterText(std::string_view field) {
  // Wide fields are mostly padding: drop it eight blanks at a time first.
  constexpr uint64_t kEightBlanks = 0x2020202020202020u;
  while (field.size() >= 8) {
    uint64_t tail = 0;
    std::memcpy(&tail, field.data() + field.size() - 8, 8);
    if (tail != kEightBlanks) break;
    field.remove_suffix(8);
  }
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  if (field.empty()) return std::nullopt;
  const auto nul = field.find('\0');
  if (nul != std::string_view::npos) field = field.substr(0, nul);
  return field;
}

// Scans the text once, checking its form and gathering the digits as an integer. "-12.50" gives
// mantissa 1250 and fraction 2, so 1250 / 100, negated, is -12.5. Long or exponent forms go to
// std::from_chars instead.
std::optional<double> NumberValue(std::string_view field) {
  const char* begin = field.data();
  const char* end = begin + field.size();
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (begin < end && blank(*begin)) ++begin;
  while (end > begin && blank(end[-1])) --end;
  field = std::string_view(begin, static_cast<std::size_t>(end - begin));
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // The sign is stepped over here because std::from_chars does not accept a leading '+'.
  const std::size_t body = static_cast<std::size_t>(p - begin);
  // The digits also read as an integer from the first that is not a leading
  // zero; it is exact while there are at most 15 of them.
  uint64_t mantissa = 0;
  const char* zeros = p;
  while (p < end && *p == '0') ++p;
  const char* first = p;
  while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
  // With more digits the mantissa may wrap, which is harmless: it is used only when this count is
  // at most 15.
  std::size_t significant = static_cast<std::size_t>(p - first);
  std::size_t digits = static_cast<std::size_t>(p - zeros);
  std::size_t fraction = 0;
  if (p < end && *p == '.') {
    const char* fraction_begin = ++p;
    // Zeros right after the point are not significant while nothing but zeros came before, yet
    // they still count in `fraction`: "0.00012" has 2 significant digits and fraction 5, giving 12
    // / 100000.
    if (significant == 0) {
      while (p < end && *p == '0') ++p;
    }
    first = p;
    while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
    significant += static_cast<std::size_t>(p - first);
    fraction = static_cast<std::size_t>(p - fraction_begin);
    digits += fraction;
  }
  if (digits == 0) return std::nullopt;
  const std::size_t n = field.size();
  std::size_t i = static_cast<std::size_t>(p - begin);
  bool exponent = false;
  if (i < n && (field[i] == 'E' || field[i] == 'e')) {
    exponent = true;
    ++i;
    if (i < n && (field[i] == '-' || field[i] == '+')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && IsDigit(field[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  // The whole trimmed field must be a number; "12 3" is null, not 12.
  if (i != n) return std::nullopt;
  // Up to 15 digits and 10^22 both are exact doubles, so one division rounds
  // the decimal value correctly, as the full conversion below would.
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (!exponent && significant <= 15 && fraction <= 22) {
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    return negative ? -value : value;
  }
  double value = 0;
  const auto r = std::from_chars(field.data() + body, field.data() + n, value);
  if (r.ptr != field.data() + n && r.ec != std::errc::result_out_of_range) return std::nullopt;
  // std::from_chars leaves `value` untouched when out of range, so it is set here from the
  // exponent's sign.
  if (r.ec == std::errc::result_out_of_range) {
    // Only an exponent takes a field of at most 255 bytes out of range: a
    // negative one towards zero, a positive one towards infinity.
    const auto e = field.find_first_of("Ee", body);
    value = e + 1 < n && field[e + 1] == '-' ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

// A blank date fails the digit test and is null.
std::optional<Date> DateValue(std::string_view field) {
  if (field.size() != 8) return std::nullopt;
  for (char c : field) {
    if (!IsDigit(c)) return std::nullopt;
  }
  auto num = [&](std::size_t at, std::size_t len) {
    int v = 0;
    for (std::size_t k = at; k < at + len; ++k) v = v * 10 + (field[k] - '0');
    return v;
  };
  return DateFromParts(num(0, 4), num(4, 2), num(6, 2));
}

std::optional<bool> LogicalValue(char stored) {
  switch (stored) {
    case 'T':
    case 't':
    case 'Y':
    case 'y': return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n': return false;
    default: return std::nullopt;
  }
}

// Flipping the sign bit back gives 80 00 00 05 as 5 and 7F FF FF FF as -1. All zero bytes mean
// null, so they are tested before decoding, which would give the smallest int32.
std::optional<int32_t> Level7Int(const unsigned char* p) {
  if (AllZero(p, 4)) return std::nullopt;
  return static_cast<int32_t>(U32BE(p) ^ 0x8000'0000u);
}

// 1.0 is stored as BF F0 and six zero bytes; -1.0 as 40 0F and six FF bytes.
std::optional<double> Level7Double(const unsigned char* p) {
  if (AllZero(p, 8)) return std::nullopt;
  uint64_t bits = U64BE(p);
  // Positive values are stored with the sign bit set, negative ones inverted.
  bits = (bits & (uint64_t{1} << 63)) ? bits ^ (uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

std::optional<Timestamp> Level7Timestamp(const unsigned char* p) {
  if (AllZero(p, 8)) return std::nullopt;
  // Milliseconds counted so that 0001-01-01 00:00 is day 1, rounded (ties to
  // even) before the range check: 86399999.6 is 0001-01-01 00:00.
  const double stored = std::nearbyint(std::bit_cast<double>(U64BE(p)));
  // The upper bound also keeps the cast to int64_t defined; the exact calendar limit is left to
  // DateFromUnixDays.
  if (!std::isfinite(stored) || stored < kMsPerDay || stored > 3.2e14) return std::nullopt;
  const auto ms = static_cast<int64_t>(stored);
  return FromUnixMilliseconds(ms - kMsPerDay + kUnixDayOfYear1 * kMsPerDay);
}

// Day 2440589 with 0 ms is 1970-01-02 00:00.
std::optional<Timestamp> FoxDateTime(const unsigned char* p) {
  if (AllZero(p, 8)) return std::nullopt;
  const auto day = static_cast<int32_t>(U32LE(p));
  const auto ms = static_cast<int32_t>(U32LE(p + 4));
  if (day <= 0 || ms < 0) return std::nullopt;
  // Milliseconds beyond a day carry into the date.
  return FromUnixMilliseconds((day - kJulianDayOfUnixEpoch) * kMsPerDay + ms);
}

int32_t FoxInt(const unsigned char* p) { return static_cast<int32_t>(U32LE(p)); }

double FoxMoney(const unsigned char* p) {
  return static_cast<double>(static_cast<int64_t>(U64LE(p))) / 10000.0;
}

double FoxDouble(const unsigned char* p) { return std::bit_cast<double>(U64LE(p)); }

// A 4-byte field is a binary little-endian block number; other widths hold it as decimal text
// padded with blanks or NULs. Block 0 means no memo in both forms.
MemoPointer ReadMemoPointer(std::string_view field) {
  MemoPointer out;
  if (field.size() == 4) {
    out.block = U32LE(reinterpret_cast<const unsigned char*>(field.data()));
    out.kind = out.block == 0 ? MemoPointer::Kind::kEmpty : MemoPointer::Kind::kBlock;
    return out;
  }
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  if (field.empty()) return out;
  uint64_t block = 0;
  for (char c : field) {
    // Testing before the multiplication keeps `block` below about 1.1e13, so a long run of digits
    // cannot wrap round to a plausible block number.
    if (!IsDigit(c) || block > (uint64_t{1} << 40)) {
      out.kind = MemoPointer::Kind::kInvalid;
      return out;
    }
    block = block * 10 + static_cast<uint64_t>(c - '0');
  }
  out.block = block;
  out.kind = block == 0 ? MemoPointer::Kind::kEmpty : MemoPointer::Kind::kBlock;
  return out;
}

}  // namespace engine::dbase
