/*
 * Checks how a list of field names separated by semicolons picks an index: the one whose fields
 * equal the whole list, else the first whose leading fields do, else none. Descending and
 * expression indexes are passed over, and names are compared without letter case in the encoding
 * given.
 */
#include "table/index_choice.h"

#include <gtest/gtest.h>

namespace {

using engine::IndexDescription;

IndexDescription Index(const std::string& fields, bool descending = false, bool expression = false) {
  IndexDescription d;
  d.fields = fields;
  d.options.descending = descending;
  d.options.expression = expression;
  return d;
}

struct Case {
  const char* what;
  std::vector<IndexDescription> indexes;
  std::string list;
  // Position in `indexes`, or nullopt when no index fits.
  std::optional<std::size_t> chosen;
  base::TextEncoding encoding = base::TextEncoding::kWindows1251;
};

TEST(ChooseIndex, FollowsExactThenPrefixLeavingOutDescendingAndExpression) {
  // A prefix has to cover whole field names: against NAME;CITY the list NAME fits because a
  // semicolon follows it, while NAME;CI stops inside CITY. An exact match wins even from a later
  // position, so NAME;CITY followed by NAME gives 1 for the list NAME.
  const Case cases[] = {
      {"exact", {Index("CITY"), Index("NAME")}, "NAME", 1},
      {"letter case ignored", {Index("NAME")}, "name", 0},
      {"Cyrillic letter case ignored", {Index("\xC8\xCC\xDF")}, "\xE8\xEC\xFF", 0},  // ИМЯ / имя
      {"exact beats an earlier prefix", {Index("NAME;CITY"), Index("NAME")}, "NAME", 1},
      {"prefix ending at a separator", {Index("NAME;CITY")}, "NAME", 0},
      {"first prefix wins", {Index("NAME;CITY;ZIP"), Index("NAME;CITY")}, "NAME", 0},
      {"prefix must end at a separator", {Index("NAME;CITY")}, "NAME;CI", std::nullopt},
      {"name prefix is no field prefix", {Index("NAMES")}, "NAME", std::nullopt},
      {"blank after separator is part of a name", {Index("NAME;CITY")}, "NAME; CITY", std::nullopt},
      {"later field alone", {Index("NAME;CITY")}, "CITY", std::nullopt},
      {"descending left out", {Index("NAME", true)}, "NAME", std::nullopt},
      {"expression left out", {Index("NAME", false, true)}, "NAME", std::nullopt},
      {"descending skipped for a later one", {Index("NAME", true), Index("NAME;CITY")}, "NAME", 1},
      {"unknown field", {Index("NAME")}, "NOSUCH", std::nullopt},
      {"no indexes", {}, "NAME", std::nullopt},
      {"UTF-8 letter case ignored", {Index("ΠΌΛΗ;ИМЯ")}, "πόλη;имя", 0, base::TextEncoding::kUtf8},
      {"UTF-8 prefix", {Index("ČÍSLO;ULICE")}, "číslo", 0, base::TextEncoding::kUtf8},
      {"ß is not ss", {Index("STRASSE")}, "straße", std::nullopt, base::TextEncoding::kUtf8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table::ChooseIndex(c.indexes, c.list, c.encoding), c.chosen) << c.what;
  }
}

}  // namespace
