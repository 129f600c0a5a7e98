// How the POSIX locale's values become the Windows-style regional values. Every
// text here is UTF-8, converted from the locale's encoding, and a "character"
// one UTF-8 sequence; a separator left empty means the locale gave none, and
// the reader then keeps the fall-back.
//
//   value                     read from
//   decimal separator         LC_NUMERIC decimal_point (its first character)
//   thousands separator       LC_NUMERIC thousands_sep; when it is empty,
//                             LC_MONETARY mon_thousands_sep (locales such as
//                             pt_PT and bg_BG group only money, and with their
//                             decimal comma a "," would read as a second
//                             decimal point); both empty give ","
//   currency symbol           LC_MONETARY currency_symbol
//   currency decimals         frac_digits; CHAR_MAX (the locale states none,
//                             as the C locale does) gives 2, so money keeps
//                             its cents
//   positive currency code    p_cs_precedes, p_sep_by_space: symbol first and no
//                             space 0, symbol after and no space 1, symbol first
//                             and a space 2, symbol after and a space 3
//                             (p_sep_by_space 2 concerns the sign, which a
//                             positive amount lacks: no space); CHAR_MAX gives 0
//   negative currency code    n_cs_precedes, n_sep_by_space, n_sign_posn: the
//                             Windows code (0-15) with the same order of sign,
//                             symbol, number and parentheses, with a blank when
//                             the locale puts one anywhere; CHAR_MAX gives 0
//   short date format and     LC_TIME D_FMT: %d -> dd, %e -> d, %m -> mm,
//   date separator            %y -> yy, %Y -> yyyy, %D = %m/%d/%y, %F = %Y-%m-%d,
//                             "-" or "_" flags drop the leading zero; a month's
//                             name (%b, %B, %h) -> mm, as a name would leave the
//                             date without its month; a weekday (%a, %A) is left
//                             out with the blanks and commas joining it; other
//                             conversions are left out; literal text stays (quoted
//                             where it holds pattern letters); the separator is the
//                             first character of the first literal between fields;
//                             the C locale's "%m/%d/%y" is read as %m/%d/%Y, so
//                             its dates keep the century
//   clock and leading zero    T_FMT (%T = %H:%M:%S, %R = %H:%M, %r = T_FMT_AMPM):
//                             the first hour conversion; %H and %I zero-padded,
//                             %k and %l not; %I, %l (and %r) give a 12-hour clock
//   time separator            T_FMT: the first character between hours and minutes
//   marker in front           %p or %P before the hour in T_FMT_AMPM
//   AM string, PM string      AM_STR, PM_STR; empty gives "am" and "pm"
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The thousands separator of a locale's grouping texts; empty when the locale
// gives none.
std::string ThousandsSeparator(std::string_view numeric, std::string_view monetary);

// The currency decimals of a locale's frac_digits.
int CurrencyDecimals(int frac_digits);

// The C/POSIX locale under any of its names ("C", "POSIX", "C.UTF-8").
bool IsCLocale(std::string_view name);

// The D_FMT a short date is made from: the locale's own, except that the C
// locale's two-digit year becomes four digits.
std::string_view DateFormatOf(std::string_view locale_name, std::string_view d_fmt);

// The Windows positive currency code of a locale's layout; CHAR_MAX values give 0.
int PositiveCurrencyCode(int cs_precedes, int sep_by_space);

// The Windows negative currency code of a locale's layout; CHAR_MAX or unknown
// values give 0.
int NegativeCurrencyCode(int cs_precedes, int sep_by_space, int sign_posn);

struct ShortDate {
  std::string pattern;    // empty when D_FMT names no day, month or year
  std::string separator;  // empty when no literal stands between two fields
};
ShortDate ShortDateFromPosix(std::string_view d_fmt);

struct LongTime {
  bool found_hour = false;  // without an hour the clock flags keep their fall-backs
  bool clock_24_hour = false;
  bool hours_leading_zero = false;
  std::string separator;  // empty when nothing stands between hours and minutes
  bool marker_in_front = false;
};
LongTime LongTimeFromPosix(std::string_view t_fmt, std::string_view t_fmt_ampm);

}  // namespace platform
