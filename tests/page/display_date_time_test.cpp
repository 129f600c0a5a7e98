/*
 * Checks the texts of dates, times of day and timestamps against regional settings. A date goes
 * through a page::display::DatePattern built from the settings' short format and separator, then
 * through AppendDate; a time is a count of milliseconds since midnight handed to AppendTime;
 * AppendTimestamp takes both plus the ready pattern. The small helpers return the appended text,
 * and tables pair inputs with expected results.
 */
#include "page/display_date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr uint32_t Ms(uint32_t h, uint32_t m, uint32_t s, uint32_t ms = 0) {
  // Ms(13, 5, 6) is ((13 * 60 + 5) * 60 + 6) * 1000 = 47106000; the last millisecond of a day is
  // 86399999, well within 32 bits.
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

ports::RegionalSettings DatePattern(const char* pattern, const char* separator) {
  ports::RegionalSettings r;
  r.short_date_format = pattern;
  r.date_separator = separator;
  return r;
}

std::string Date(engine::Date d, const ports::RegionalSettings& r) {
  std::string out;
  // The name has to be qualified: inside this namespace DatePattern is the helper above that
  // returns settings.
  page::display::AppendDate(d, page::display::DatePattern(r), out);
  return out;
}

TEST(ShortDatePattern, LettersSeparatorAndLiterals) {
  const engine::Date march7{2005, 3, 7};
  const struct {
    const char* pattern;
    const char* separator;
    const char* text;
  } cases[] = {
      {"m/d/yy", "/", "3/7/05"},
      {"dd.mm.yyyy", ".", "07.03.2005"},
      {"dd/MM/yyyy", "-", "07-03-2005"},
      {"DD/Mm/YYYY", ".", "07.03.2005"},
      {"yyyy-mm-dd", "/", "2005-03-07"},
      {"y", "/", "05"},
      {"yyy", "/", "2005"},
      {"m/d/yy", "", "3705"},      // an empty separator writes nothing
      {"m/d/yy", ".-", "3.7.05"},  // one character: the first
      // Longer runs are literal text.
      {"ddd d", "/", "ddd 7"},
      {"mmmm yyyyy", "/", "mmmm yyyyy"},
      // Quoted text is written as it stands.
      {"'d/m' d", "/", "d/m 7"},
      {"\"y\"yy", "/", "y05"},
      {"d 'de' m", "/", "7 de 3"},
      {"d 'open", "/", "7 open"},
      {"''d", "/", "7"},
      // Anything else is literal, the Windows-1251 letters too.
      {"d \xE3. m", "/", "7 \xE3. 3"},
      {"", "/", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Date(march7, DatePattern(c.pattern, c.separator)), c.text) << c.pattern;
}

TEST(ShortDatePattern, YearWidths) {
  const ports::RegionalSettings r = DatePattern("yy|yyyy", "/");
  // Two letters give the year modulo 100, four pad it to at least four digits: 987 becomes 87 and
  // 0987.
  EXPECT_EQ(Date({987, 1, 1}, r), "87|0987");
  EXPECT_EQ(Date({1, 1, 1}, r), "01|0001");
  EXPECT_EQ(Date({9999, 12, 31}, r), "99|9999");
  EXPECT_EQ(Date({2000, 12, 31}, DatePattern("m/d/yy", "/")), "12/31/00");
}

// Values no reader delivers still write readable texts.
TEST(ShortDatePattern, WideValues) {
  const ports::RegionalSettings r = DatePattern("d/mm/yy/yyyy", ".");
  // For a negative year the sign shows in the four-letter form alone, in front of the padded
  // digits: -5 gives 05 and -0005.
  EXPECT_EQ(Date({-5, 200, 255}, r), "255.200.05.-0005");
  EXPECT_EQ(Date({123456, 12, 1}, r), "1.12.56.123456");
  // INT32_MIN has no positive counterpart in 32 bits, so negating it as an int would overflow; its
  // digits must still come out, the last two being 48.
  EXPECT_EQ(Date({INT32_MIN, 1, 1}, r), "1.01.48.-2147483648");
}

// A pattern too long for the room on the stack writes in place behind the
// text already there, its widest values included.
TEST(ShortDatePattern, LongPattern) {
  ports::RegionalSettings long_words = DatePattern("dd/mm/yyyy", "-");
  // w is no pattern letter, so the 70 of them come out as literal text before the date.
  long_words.short_date_format.insert(0, std::string(70, 'w') + ' ');
  EXPECT_EQ(Date({2005, 3, 7}, long_words), std::string(70, 'w') + " 07-03-2005");
  std::string out = "<td>";
  page::display::AppendDate({INT32_MIN, 200, 255}, page::display::DatePattern(long_words), out);
  // The second of the two hyphens is the sign of the year; the first is the separator.
  EXPECT_EQ(out, "<td>" + std::string(70, 'w') + " 255-200--2147483648");
}

struct TimeCase {
  uint32_t ms;
  const char* text;
};

std::string Time(uint32_t ms, const ports::RegionalSettings& r) {
  std::string out;
  page::display::AppendTime(ms, r, out);
  return out;
}

TEST(LongTimePattern, TwelveHourClockOfTheFallBacks) {
  const ports::RegionalSettings r;  // 12-hour, no leading zero, marker behind, am/pm
  // Hour 0 and hour 12 both show as 12, and the marker tells them apart; 13 shows as 1.
  const TimeCase cases[] = {
      {Ms(0, 0, 0), "12:00:00 am"},         {Ms(0, 59, 59), "12:59:59 am"}, {Ms(1, 2, 3), "1:02:03 am"},
      {Ms(11, 59, 59), "11:59:59 am"},      {Ms(12, 0, 0), "12:00:00 pm"},  {Ms(13, 5, 6), "1:05:06 pm"},
      {Ms(23, 59, 59, 999), "11:59:59 pm"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(Time(c.ms, r), c.text) << c.ms;
}

TEST(LongTimePattern, RegionalFlags) {
  ports::RegionalSettings h24;
  h24.clock_24_hour = true;
  h24.hours_leading_zero = true;
  EXPECT_EQ(Time(Ms(9, 30, 9, 999), h24), "09:30:09");  // milliseconds are cut, never rounded
  EXPECT_EQ(Time(Ms(0, 0, 0), h24), "00:00:00");
  EXPECT_EQ(Time(Ms(23, 0, 0), h24), "23:00:00");
  h24.hours_leading_zero = false;
  h24.time_separator = ".";
  EXPECT_EQ(Time(Ms(9, 5, 0), h24), "9.05.00");
  h24.time_separator = "";
  // Minutes and seconds keep their two digits without a separator, so 9:05:00 gives 90500.
  EXPECT_EQ(Time(Ms(9, 5, 0), h24), "90500");

  ports::RegionalSettings front;
  front.marker_in_front = true;
  front.hours_leading_zero = true;
  front.am_string = "AM";
  front.pm_string = "PM";
  EXPECT_EQ(Time(Ms(13, 5, 6), front), "PM 01:05:06");
  EXPECT_EQ(Time(Ms(0, 0, 1), front), "AM 12:00:01");
  front.am_string = "";  // an empty marker writes nothing; the blank of the pattern stays
  EXPECT_EQ(Time(Ms(10, 0, 0), front), " 10:00:00");
}

TEST(TimestampText, DateAloneAtMidnight) {
  ports::RegionalSettings r = DatePattern("dd.mm.yyyy", ".");
  r.clock_24_hour = true;
  r.hours_leading_zero = true;
  const engine::Date d{2024, 2, 29};
  const TimeCase cases[] = {
      {Ms(0, 0, 0), "29.02.2024"},           {Ms(0, 0, 0, 500), "29.02.2024"},  // milliseconds do not count
      {Ms(0, 0, 1), "29.02.2024 00:00:01"},  {Ms(0, 1, 0), "29.02.2024 00:01:00"},
      {Ms(12, 0, 0), "29.02.2024 12:00:00"}, {Ms(23, 59, 59, 999), "29.02.2024 23:59:59"},
  };
  // One pattern object serves all the cases, so formatting must not change it.
  const page::display::DatePattern pattern(r);
  for (const TimeCase& c : cases) {
    std::string out;
    page::display::AppendTimestamp(d, c.ms, pattern, r, out);
    EXPECT_EQ(out, c.text) << c.ms;
  }
}

}  // namespace
