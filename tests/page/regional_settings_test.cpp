#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "platform/posix/posix_locale_mapping.h"
#include "platform/posix/posix_regional_settings.h"
#include "platform/process_regional_settings.h"

namespace {

using platform::CurrencyDecimals;
using platform::DateFormatOf;
using platform::LongTimeFromPosix;
using platform::NegativeCurrencyCode;
using platform::PositiveCurrencyCode;
using platform::ShortDateFromPosix;
using platform::ThousandsSeparator;

TEST(RegionalMapping, PositiveCurrencyCodes) {
  EXPECT_EQ(PositiveCurrencyCode(1, 0), 0);  // $1.1
  EXPECT_EQ(PositiveCurrencyCode(0, 0), 1);  // 1.1$
  EXPECT_EQ(PositiveCurrencyCode(1, 1), 2);  // $ 1.1
  EXPECT_EQ(PositiveCurrencyCode(0, 1), 3);  // 1.1 $
  EXPECT_EQ(PositiveCurrencyCode(0, 2), 1);  // the blank goes beside the (absent) sign
  EXPECT_EQ(PositiveCurrencyCode(CHAR_MAX, CHAR_MAX), 0);
}

// Locales such as pt_PT, gl_ES, bg_BG and sr_RS group only money: with their
// decimal comma the fall-back "," would make 1234,5 read "1,234,50".
TEST(RegionalMapping, ThousandsSeparatorFallsBackToTheMonetaryOne) {
  const struct {
    const char* numeric;
    const char* monetary;
    const char* separator;
  } cases[] = {
      {",", ".", ","},        // the numeric one wins
      {"", ".", "."},         // pt_PT, sr_RS
      {"", "\xA0", "\xA0"},   // bg_BG: a narrow no-break space
      {"", "", ""},           // none: the reader keeps ","
      {"\xA0x", "", "\xA0"},  // one character: the first
  };
  for (const auto& c : cases) EXPECT_EQ(ThousandsSeparator(c.numeric, c.monetary), c.separator) << c.monetary;
}

// Each POSIX layout lands on the Windows code that writes the same order, with a
// blank when the POSIX one has a blank anywhere.
TEST(RegionalMapping, NegativeCurrencyCodes) {
  // [cs_precedes][sign_posn][sep_by_space]
  const int expected[2][5][3] = {
      {{4, 15, 4}, {5, 8, 8}, {7, 10, 10}, {6, 13, 13}, {7, 10, 10}},
      {{0, 14, 0}, {1, 9, 9}, {3, 11, 11}, {1, 9, 9}, {2, 12, 12}},
  };
  for (int precedes = 0; precedes < 2; ++precedes) {
    for (int posn = 0; posn < 5; ++posn) {
      for (int sep = 0; sep < 3; ++sep) {
        EXPECT_EQ(NegativeCurrencyCode(precedes, sep, posn), expected[precedes][posn][sep])
            << "precedes " << precedes << " sign_posn " << posn << " sep_by_space " << sep;
      }
    }
  }
  EXPECT_EQ(NegativeCurrencyCode(CHAR_MAX, CHAR_MAX, CHAR_MAX), 0);
  EXPECT_EQ(NegativeCurrencyCode(1, 0, 5), 0);
}

TEST(RegionalMapping, ShortDateFromDFmt) {
  const struct {
    const char* d_fmt;
    const char* pattern;
    const char* separator;
  } cases[] = {
      {"%m/%d/%y", "mm/dd/yy", "/"},
      {"%d.%m.%Y", "dd.mm.yyyy", "."},
      {"%D", "mm/dd/yy", "/"},
      {"%F", "yyyy-mm-dd", "-"},
      {"%e.%m.%Y", "d.mm.yyyy", "."},
      {"%-d/%-m/%Y", "d/m/yyyy", "/"},
      {"%Ey", "yy", ""},
      {"%Y%m%d", "yyyymmdd", ""},
      {"%Y?%m?%d?", "yyyy?mm?dd?", "?"},  // a CJK locale once in Windows-1251
      {"%d. %m. %Y", "dd. mm. yyyy", "."},
      {"%d de %m de %Y", "dd 'd'e mm 'd'e yyyy", " "},
      {"%d.%m/%Y", "dd.mm'/'yyyy", "."},  // a "/" that is not the separator stays itself
      // A month's name becomes its number; a weekday goes with what joins it.
      {"%a %d %b %Y", "dd mm yyyy", " "},
      {"%d. %b %Y", "dd. mm yyyy", "."},      // nb_NO
      {"%A, %B %d, %Y", "mm dd, yyyy", " "},  // en_HK
      {"%a %e.%b %Y", "d.mm yyyy", "."},      // is_IS
      {"%Y?%m?%d? %A", "yyyy?mm?dd?", "?"},   // zh_HK once in Windows-1251
      {"%a? %d-%m-%Y", "? dd-mm-yyyy", "-"},  // ug_CN: a joint that is not a blank stays
      {"%%%d", "%dd", ""},
      {"%A", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const platform::ShortDate d = ShortDateFromPosix(c.d_fmt);
    EXPECT_EQ(d.pattern, c.pattern) << c.d_fmt;
    EXPECT_EQ(d.separator, c.separator) << c.d_fmt;
  }
}

// What the C locale leaves unstated or short: money keeps its cents and dates
// their century; other locales keep their own values.
TEST(RegionalMapping, TheCLocaleKeepsCentsAndCentury) {
  EXPECT_EQ(CurrencyDecimals(CHAR_MAX), 2);
  EXPECT_EQ(CurrencyDecimals(0), 0);  // stated: a currency without fractions
  EXPECT_EQ(CurrencyDecimals(3), 3);
  const struct {
    const char* locale;
    const char* d_fmt;
    const char* used;
  } cases[] = {
      {"C", "%m/%d/%y", "%m/%d/%Y"},           {"POSIX", "%m/%d/%y", "%m/%d/%Y"},
      {"C.UTF-8", "%m/%d/%y", "%m/%d/%Y"},     {"C.utf8", "%m/%d/%y", "%m/%d/%Y"},
      {"C", "%d.%m.%y", "%d.%m.%y"},            // a C locale redefined by hand stands
      {"en_PH.UTF-8", "%m/%d/%y", "%m/%d/%y"},  // a real locale's two digits stand
      {"Ca_ES", "%m/%d/%y", "%m/%d/%y"},       {"", "%m/%d/%y", "%m/%d/%y"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFormatOf(c.locale, c.d_fmt), c.used) << c.locale;
}

TEST(RegionalMapping, LongTimeFromTFmt) {
  const struct {
    const char* t_fmt;
    const char* t_fmt_ampm;
    bool found, h24, zero;
    const char* separator;
    bool front;
  } cases[] = {
      {"%H:%M:%S", "%I:%M:%S %p", true, true, true, ":", false},
      {"%T", "", true, true, true, ":", false},
      {"%R", "", true, true, true, ":", false},
      {"%r", "%I:%M:%S %p", true, false, true, ":", false},
      {"%r", "", true, false, true, ":", false},
      {"%l:%M:%S %p", "%p %l:%M:%S", true, false, false, ":", true},
      {"%p %I.%M.%S", "%P %I.%M.%S", true, false, true, ".", true},
      {"%k.%M", "", true, true, false, ".", false},
      {"%-H:%M", "", true, true, false, ":", false},
      {"%0k:%M", "", true, true, true, ":", false},
      {"%Hh%M", "", true, true, true, "h", false},
      {"%H%M", "", true, true, true, "", false},
      {"%H:%S", "", true, true, true, "", false},  // what follows the hour is not the minutes
      {"", "", false, false, false, "", false},
  };
  for (const auto& c : cases) {
    const platform::LongTime t = LongTimeFromPosix(c.t_fmt, c.t_fmt_ampm);
    EXPECT_EQ(t.found_hour, c.found) << c.t_fmt;
    if (c.found) {
      EXPECT_EQ(t.clock_24_hour, c.h24) << c.t_fmt;
      EXPECT_EQ(t.hours_leading_zero, c.zero) << c.t_fmt;
    }
    EXPECT_EQ(t.separator, c.separator) << c.t_fmt;
    EXPECT_EQ(t.marker_in_front, c.front) << c.t_fmt << " / " << c.t_fmt_ampm;
  }
}

// The locales the setup script generates; a machine without one skips it.
TEST(PosixRegionalSettings, RussianLocale) {
  const auto s = platform::ReadPosixLocale("ru_RU.UTF-8");
  if (!s) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  EXPECT_EQ(s->decimal_separator, ",");
  EXPECT_EQ(s->thousands_separator, "\xA0");  // a no-break space of some width
  EXPECT_EQ(s->currency_symbol, "\xF0.");     // the rouble sign, which Windows-1251 lacks, as "р."
  EXPECT_EQ(s->currency_decimals, 2);
  EXPECT_EQ(s->positive_currency_format, 3);  // 1 234,50 р.
  EXPECT_EQ(s->negative_currency_format, 8);  // -1 234,50 р.
  EXPECT_EQ(s->short_date_format, "dd.mm.yyyy");
  EXPECT_EQ(s->date_separator, ".");
  EXPECT_EQ(s->time_separator, ":");
  EXPECT_TRUE(s->clock_24_hour);
  EXPECT_TRUE(s->hours_leading_zero);
  EXPECT_EQ(s->am_string, "am");  // the locale has none: the fall-backs
  EXPECT_EQ(s->pm_string, "pm");
}

// For a UTF-8 page the same values, straight from the locale: the narrow
// no-break space and the rouble sign stay themselves.
TEST(PosixRegionalSettings, RussianLocaleInUtf8) {
  const auto cp1251 = platform::ReadPosixLocale("ru_RU.UTF-8");
  const auto s = platform::ReadPosixLocale("ru_RU.UTF-8", base::TextEncoding::kUtf8);
  if (!s || !cp1251) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  EXPECT_TRUE(s->utf8);
  EXPECT_FALSE(cp1251->utf8);
  EXPECT_EQ(s->thousands_separator, "\u202F");
  EXPECT_EQ(s->currency_symbol, "\u20BD");
  EXPECT_EQ(s->decimal_separator, cp1251->decimal_separator);
  EXPECT_EQ(s->short_date_format, cp1251->short_date_format);
  EXPECT_EQ(s->negative_currency_format, cp1251->negative_currency_format);
}

TEST(PosixRegionalSettings, AmericanLocale) {
  const auto s = platform::ReadPosixLocale("en_US.UTF-8");
  if (!s) GTEST_SKIP() << "no en_US.UTF-8 locale";
  EXPECT_EQ(s->decimal_separator, ".");
  EXPECT_EQ(s->thousands_separator, ",");
  EXPECT_EQ(s->currency_symbol, "$");
  EXPECT_EQ(s->currency_decimals, 2);
  EXPECT_EQ(s->positive_currency_format, 0);
  EXPECT_EQ(s->negative_currency_format, 1);
  EXPECT_EQ(s->short_date_format, "mm/dd/yyyy");
  EXPECT_EQ(s->date_separator, "/");
  EXPECT_EQ(s->time_separator, ":");
  EXPECT_FALSE(s->clock_24_hour);
  EXPECT_TRUE(s->hours_leading_zero);
  EXPECT_FALSE(s->marker_in_front);
  EXPECT_EQ(s->am_string, "AM");
  EXPECT_EQ(s->pm_string, "PM");
}

// Servers, containers and cron jobs run in the C locale: two currency
// decimals and a four-digit year, the rest as the C locale states it.
TEST(PosixRegionalSettings, CLocaleKeepsCentsAndCentury) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    const auto s = platform::ReadPosixLocale(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->decimal_separator, ".") << name;
    EXPECT_EQ(s->thousands_separator, ",") << name;
    EXPECT_EQ(s->currency_symbol, "") << name;
    EXPECT_EQ(s->currency_decimals, 2) << name;
    EXPECT_EQ(s->positive_currency_format, 0) << name;
    EXPECT_EQ(s->negative_currency_format, 0) << name;
    EXPECT_EQ(s->short_date_format, "mm/dd/yyyy") << name;
    EXPECT_EQ(s->date_separator, "/") << name;
    EXPECT_EQ(s->time_separator, ":") << name;
    EXPECT_TRUE(s->clock_24_hour) << name;
    EXPECT_TRUE(s->hours_leading_zero) << name;
    EXPECT_EQ(s->am_string, "AM") << name;
    EXPECT_EQ(s->pm_string, "PM") << name;
  }
}

// Each read takes the locale of that moment, so a changed setting reaches the
// next page.
TEST(PosixRegionalSettings, ReadFollowsTheProcessLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  const platform::ProcessRegionalSettings source;
  EXPECT_EQ(source.Read().decimal_separator, ",");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(source.Read().decimal_separator, ".");
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
