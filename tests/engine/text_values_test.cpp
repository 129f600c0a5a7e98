/*
 * Pins down which texts the value parsers accept and what each yields. A refused text gives an
 * empty optional, so refusals sit in the same tables as values and are compared the same way. The
 * tests share no state, and each loop streams the text at hand so that a failure names its case.
 */
#include "engine/text/text_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using engine::Date;
using namespace engine::text;

TEST(TextValues, Integers) {
  struct Case {
    const char* text;
    std::optional<int64_t> want;
  };
  // A fraction passes only when it is zero: "12.00" gives 12, "12.5" is refused, not rounded. One
  // past either printed limit must not wrap, as 9223372036854775808 shows.
  const Case cases[] = {
      {"42", 42},
      {"  -7 ", -7},
      {"+5", 5},
      {"12.00", 12},
      {"12.5", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"-", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.want) << c.text;
}

TEST(TextValues, Floats) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // Compared exactly, so "0.1" must give the very double the literal does; "1e999" is refused
  // instead of becoming infinity.
  const Case cases[] = {
      {"1221.0000", 1221.0}, {" -.5", -0.5},        {"1234.", 1234.0},       {"+2e3", 2000.0},
      {"0.1", 0.1},          {".", std::nullopt},   {"1E", std::nullopt},    {"1,5", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFloat(c.text), c.want) << c.text;
}

TEST(TextValues, Logicals) {
  for (const char* t : {"T", "true", "Y", "yes", " 1 "}) EXPECT_EQ(ParseLogical(t), true) << t;
  // An empty optional does not equal false, so a refused text fails here too.
  for (const char* f : {"F", "False", "n", "NO", "0"}) EXPECT_EQ(ParseLogical(f), false) << f;
  for (const char* x : {"", "?", "TR", "2"}) EXPECT_EQ(ParseLogical(x), std::nullopt) << x;
}

TEST(TextValues, Dates) {
  struct Case {
    const char* text;
    std::optional<Date> want;
  };
  // The separator sets the order: "04/03/1994" is month first, "3.4.1994" day first. Years 94 and
  // 0 count from 1900.
  const Case cases[] = {
      {"04/03/1994", Date{1994, 4, 3}},  // month first: the old engine's default order
      {"04/03/94", Date{1994, 4, 3}},   {"3.4.1994", Date{1994, 4, 3}},
      {"1994-04-03", Date{1994, 4, 3}}, {"04-03-1994", Date{1994, 4, 3}},
      {"19940403", Date{1994, 4, 3}},   {"02/29/2000", Date{2000, 2, 29}},
      {"02/29/1900", std::nullopt},     {"13/01/1994", std::nullopt},
      {"00/10/1994", std::nullopt},     {"1/1/0", Date{1900, 1, 1}},
      {"1/1/10000", std::nullopt},      {"1994/04/03", std::nullopt},
      {"04/03.1994", std::nullopt},     {"", std::nullopt},
      {"00000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text), c.want) << c.text;
}

TEST(TextValues, Times) {
  struct Case {
    const char* text;
    std::optional<uint32_t> want;
  };
  // Milliseconds since midnight: 9:30 is 570 minutes times 60,000, or 34,200,000. The fraction is
  // decimal, so ".5" is 500.
  const Case cases[] = {
      {"9:30", 34'200'000},       {"09:30:09", 34'209'000}, {"23:59:59.999", 86'399'999},
      {"00:00:00.5", 500},        {"12:00 AM", 0},          {"12:15pm", 44'100'000},
      {"1:00 PM", 46'800'000},    {"24:00", std::nullopt},  {"13:00 PM", std::nullopt},
      {"9:5", std::nullopt},      {"9:60", std::nullopt},   {"9:30:", std::nullopt},
      {"9:30:00.", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTime(c.text), c.want) << c.text;
}

TEST(TextValues, Timestamps) {
  const auto both = ParseTimestamp("04/03/1994 10:30:00");
  ASSERT_TRUE(both);
  // The outer parentheses keep the macro from splitting the braced date at its commas.
  EXPECT_EQ(both->date, (Date{1994, 4, 3}));
  EXPECT_EQ(both->milliseconds, 37'800'000u);
  const auto date_only = ParseTimestamp(" 1994-04-03 ");
  ASSERT_TRUE(date_only);
  EXPECT_EQ(date_only->milliseconds, 0u);
  // A bad time refuses the whole text; it does not fall back to the date alone.
  EXPECT_FALSE(ParseTimestamp("04/03/1994 25:00"));
  EXPECT_FALSE(ParseTimestamp("10:30 04/03/1994"));
}

}  // namespace
