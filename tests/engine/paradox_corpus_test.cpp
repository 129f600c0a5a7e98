// The real Paradox tables of the shared corpus and the tables written by pxlib
// (peer-made): what paradox-truth.md says a reader must see. Skipped when the
// shared folder is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "base/cp1251.h"
#include "engine/engine.h"
#include "engine/engine_error.h"
#include "engine/io/sibling_files.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace px = testing_support::px;
namespace fs = std::filesystem;

namespace {

// Opens real Paradox tables from a shared folder and compares what the engine reads with known
// values. Most tests open a table, walk one column through a cursor, in stored order or along an
// index, and compare the resulting list of texts. One test goes through the whole Paradox folder
// instead and checks each index by its own description, comparing neighbouring records field by
// field. Without the shared folder this helper returns an empty string, so each test has to run
// the skip macro before it opens anything.
std::string Corpus(const std::string& relative) {
  const std::string dir = testing_support::CorpusDir();
  return dir.empty() ? std::string() : dir + "/" + relative;
}

#define SKIP_WITHOUT_CORPUS()                                                              \
  do {                                                                                     \
    if (testing_support::CorpusDir().empty()) GTEST_SKIP() << testing_support::NoCorpus(); \
  } while (0)

// The engine is local and gone on return, so the table must be usable without it.
std::unique_ptr<engine::TableSource> OpenCorpus(const std::string& relative) {
  engine::Engine e;
  return e.OpenTable(Corpus(relative), engine::TableKind::kParadox);
}

// Gives the position that OpenCursor takes. A missing name is recorded as a failure, and the
// nullopt then leads OpenCursor to walk without an index.
std::optional<std::size_t> IndexNamed(engine::TableSource& t, const std::string& name) {
  for (std::size_t i = 0; i < t.indexes().size(); ++i) {
    if (t.indexes()[i].name == name) return i;
  }
  ADD_FAILURE() << "no index " << name;
  return std::nullopt;
}

// Without an index the records come in the table's own order. The result is one text per record:
// texts stand in single quotes and nulls are a bare null, so the two cannot be confused.
std::vector<std::string> Walk(engine::TableSource& t, std::size_t column,
                              std::optional<std::size_t> index = {}) {
  auto cursor = t.OpenCursor(index);
  return px::Column(*cursor, column);
}

// Expected values are written in UTF-8 and converted here, because the engine delivers
// Windows-1251.
std::vector<std::string> Strings(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(base::Utf8ToCp1251(s));
  return out;
}

// -1, 0, 1 for two values of one column; null first; nullopt when the order of
// the two is the language driver's business. Texts compare only when both are
// plain ASCII as read, and letter case aside: the international drivers collate
// "Caracteristicas" before "CEP", and their tables carry no collation table.
std::optional<int> Compare(const engine::Value& a, const engine::Value& b) {
  using engine::ValueType;
  // Handled before the switch, since a null has no value to compare: two nulls are equal, and a
  // null against 5 gives -1.
  if (a.is_null() || b.is_null()) return a.is_null() == b.is_null() ? 0 : (a.is_null() ? -1 : 1);
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  // Looks at the type of the first value alone, so both must come from the same column.
  switch (a.type) {
    case ValueType::kInteger: return cmp(a.integer, b.integer);
    case ValueType::kFloat: return cmp(a.real, b.real);
    case ValueType::kDate:
      // Tuples compare from the left, so the year decides before the month and the month before
      // the day.
      return cmp(std::tuple(a.date.year, a.date.month, a.date.day),
                 std::tuple(b.date.year, b.date.month, b.date.day));
    case ValueType::kTime: return cmp(a.milliseconds, b.milliseconds);
    case ValueType::kTimestamp:
      return cmp(std::tuple(a.date.year, a.date.month, a.date.day, a.milliseconds),
                 std::tuple(b.date.year, b.date.month, b.date.day, b.milliseconds));
    case ValueType::kText: {
      auto plain = [](std::string_view s) {
        // A '?' stands for a letter the conversion to Windows-1251 lost.
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '?'; });
      };
      if (!plain(a.text) || !plain(b.text)) return std::nullopt;
      std::string x(a.text), y(b.text);
      // toupper is defined for unsigned char values and EOF, hence the cast of a char that may be
      // signed.
      for (char& c : x) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : y) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const int folded = cmp(x, y);
      // "abc" and "ABC" fold to the same text, but their order depends on the driver, so no
      // verdict is given; 0 would say that they are equal and pass the decision to the next field.
      if (folded == 0 && a.text != b.text) return std::nullopt;
      return folded;
    }
    // Types without a rule here, such as blobs, are left unjudged.
    default: return std::nullopt;
  }
}

// Walks index `i` and checks that it delivers every record once, in the order of
// its fields.
void CheckOrder(engine::TableSource& t, std::size_t i, const std::string& what) {
  const engine::IndexDescription& d = t.indexes()[i];
  std::vector<std::size_t> columns;
  std::string rest = d.fields;
  // Splits a list such as "Region;Nr" at the semicolons and turns each name into its column
  // number, keeping the order of the index fields, since the first is the most significant.
  while (!rest.empty()) {
    const auto semi = rest.find(';');
    const std::string name = rest.substr(0, semi);
    rest = semi == std::string::npos ? "" : rest.substr(semi + 1);
    for (std::size_t c = 0; c < t.columns().size(); ++c) {
      if (t.columns()[c].name == name) columns.push_back(c);
    }
  }
  auto cursor = t.OpenCursor(i);
  int64_t count = 0;
  std::vector<engine::Value> prev;
  std::vector<std::string> prev_text;  // keeps the previous record's texts alive
  while (cursor->Next()) {
    std::vector<engine::Value> cur;
    std::vector<std::string> cur_text;
    for (std::size_t c : columns) {
      cur.push_back(cursor->Get(c));
      // Copies the text, because the value holds just a view of it and the cursor is about to move
      // on.
      cur_text.emplace_back(cur.back().text);
    }
    // Done after the loop above has ended: adding to cur_text may move its strings, and a short
    // string keeps its letters inside itself, so a view taken earlier could dangle.
    for (std::size_t k = 0; k < cur.size(); ++k) cur[k].text = cur_text[k];
    if (!prev.empty()) {
      for (std::size_t k = 0; k < cur.size(); ++k) {
        const auto c = Compare(prev[k], cur[k]);
        // Once a field cannot be judged, the later ones say nothing about the order, so this pair
        // of records is left.
        if (!c) break;
        // Compare gets the previous record first, so an ascending 3, 5 yields -1 and a descending
        // 5, 3 yields 1.
        const int expected_sign = d.options.descending ? 1 : -1;
        if (*c == 0) continue;
        EXPECT_EQ(*c, expected_sign) << what << " index " << d.name << " at entry " << count;
        // The first field that differs settles the pair: ("A", 9) may stand before ("B", 1)
        // whatever the second field says.
        break;
      }
    }
    prev = std::move(cur);
    prev_text = std::move(cur_text);
    // Points the views at the strings' new owner, so that they stay valid while the next record is
    // read.
    for (std::size_t k = 0; k < prev.size(); ++k) prev[k].text = prev_text[k];
    ++count;
  }
  // A missing exact count becomes -1, which no count equals, so it fails here.
  EXPECT_EQ(count, t.exact_count().value_or(-1)) << what << " index " << d.name;
}

TEST(ParadoxCorpus, EveryTableOpensOrFailsClearlyAndEveryOrderWalks) {
  SKIP_WITHOUT_CORPUS();
  // Keyed by the last folder and the file name, the same form as `what` below, with the status
  // each table must be refused with.
  const std::map<std::string, uint16_t> refused = {
      {"encrypt/encrypted.db", engine::status::kPasswordRequired},
      {"encrypt/encrypted35.db", engine::status::kPasswordRequired},
      {"encrypt/encryptedmemo.db", engine::status::kPasswordRequired},
  };
  // Indexes whose entries no longer describe their table.
  const std::set<std::string> stale = {"joins/case.x01", "testdata/TypSammlung.X0C"};
  std::size_t tables = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Corpus("paradox"))) {
    // The corpus mixes .db and .DB, so the extension is compared in capitals.
    const std::string ext = engine::io::UpperAscii(entry.path().extension().string());
    if (ext != ".DB") continue;
    ++tables;
    const std::string path = entry.path().string();
    const std::string what =
        entry.path().parent_path().filename().string() + "/" + entry.path().filename().string();
    SCOPED_TRACE(what);
    std::unique_ptr<engine::TableSource> table;
    try {
      engine::Engine e;
      table = e.OpenTable(path, engine::TableKind::kParadox);
    } catch (const engine::EngineError& err) {
      // A refusal that is not listed ends the test here, before at() would throw on the unknown
      // name.
      ASSERT_TRUE(refused.count(what)) << err.what();
      EXPECT_EQ(err.status(), refused.at(what));
      EXPECT_EQ(err.texts().back(), "Table: " + path);
      continue;
    }
    // The opposite mistake: a table listed as refused that opened all the same.
    EXPECT_FALSE(refused.count(what));
    EXPECT_EQ(table->exact_count(), table->plain_count());
    // Reads all records without an index and holds their number to the count the table reports.
    EXPECT_EQ(static_cast<int64_t>(Walk(*table, 0).size()), table->exact_count().value_or(-1));
    for (std::size_t i = 0; i < table->indexes().size(); ++i) {
      // The error may come from opening the cursor or from any step of the walk, so the whole
      // check stands in the try.
      try {
        CheckOrder(*table, i, what);
      } catch (const engine::EngineError& err) {
        // The last text is "File: " and a path. Taking the file name of it drops the label
        // together with the folders, leaving for instance case.x01.
        const std::string file = err.texts().back();
        const std::string stem =
            entry.path().parent_path().filename().string() + "/" + fs::path(file).filename().string();
        EXPECT_TRUE(stale.count(stem)) << err.what();
        EXPECT_EQ(err.status(), engine::status::kIndexOutOfDate) << err.what();
      }
    }
  }
  // Guards against a loop that found little or nothing and so passed without checking.
  EXPECT_GE(tables, 100u);
}

TEST(ParadoxCorpus, Level7TableOfEveryType) {
  SKIP_WITHOUT_CORPUS();
  auto t = OpenCorpus("paradox/steinm__pxlib/testdata/TypSammlung.DB");
  ASSERT_EQ(t->columns().size(), 14u);
  EXPECT_EQ(t->columns()[2].name, "W?hrung");  // 1252 'ä' has no Windows-1251 twin
  // The first index is the primary key, here made of two fields.
  EXPECT_EQ(t->indexes()[0].fields, "Alpha;Numerisch");
  EXPECT_EQ(Walk(*t, 0), Strings({"'AAA Irgendein Text'", "'Erste Zeile'", "'F?nfter Datensatz'",
                                  "'Null-Werte'", "'Zweite Zeile'"}));
  // Columns 1 to 13, one list each in record order; column 0 is checked above, so list c belongs
  // to column c + 1.
  const std::vector<std::vector<std::string>> columns = {
      {"40", "23", "1.3400000000000001", "0", "-40"},
      {"40", "null", "13.002000000000001", "0", "-40"},
      {"40", "null", "null", "0", "-40"},
      {"40", "null", "null", "0", "-40"},
      {"00000000000000000000000040.000000", "null", "00000000000000000000000013.123457",
       "00000000000000000000000000.000000", "-00000000000000000000000040.000000"},
      {"1970-01-01", "null", "null", "null", "1999-09-09"},  // day -366 lies before year 1
      {"00:00:00.000", "null", "01:10:12.000", "null", "11:11:11.000"},
      {"1970-01-01 11:00:00.000", "null", "null", "null", "2003-06-10 11:11:11.000"},
      {"null", "null", "data", "null", "null"},
      {"null", "false", "null", "null", "true"},
      {"1", "3", "5", "4", "2"},
      {"null", "null", "null", "null", "null"},
      {"null", "null", "null", "null", "null"},
  };
  for (std::size_t c = 0; c < columns.size(); ++c)
    EXPECT_EQ(Walk(*t, c + 1), columns[c]) << "column " << c + 1;
  // .X02 leads back by block and offset; .X0C maps Zähler 1 to the record holding 5.
  EXPECT_EQ(Walk(*t, 1, IndexNamed(*t, "Numerisch")),
            (std::vector<std::string>{"-40", "0", "1.3400000000000001", "23", "40"}));
  // The stale index is refused when the cursor is opened, before any record is asked for, and the
  // report names the index file, not the table.
  try {
    t->OpenCursor(IndexNamed(*t, "Z?hler"));
    ADD_FAILURE() << "stale index walked";
  } catch (const engine::EngineError& e) {
    EXPECT_EQ(e.texts(), (std::vector<std::string>{
                             "Index is out of date.",
                             "File: " + Corpus("paradox/steinm__pxlib/testdata/TypSammlung.X0C")}));
  }
}

TEST(ParadoxCorpus, NamedIndexesAscendingDescendingComposite) {
  SKIP_WITHOUT_CORPUS();
  auto t =
      OpenCorpus("paradox/delphi-pascal-archive__database-samples/DataBase_Samples/_my_data/SearchIndex.db");
  ASSERT_EQ(t->indexes().size(), 5u);
  // The primary key comes first and has an empty name; the secondary indexes follow, and positions
  // in this list are what the walks below use.
  const std::vector<std::pair<const char*, const char*>> listed = {
      {"", "Count"}, {"iD", "Date"}, {"iC", "City"}, {"iN", "Name"}, {"iCD", "City;Date"}};
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(t->indexes()[i].name, listed[i].first);
    EXPECT_EQ(t->indexes()[i].fields, listed[i].second);
    // True for the four secondary indexes and false for the primary key; the descending flag
    // belongs to iC alone.
    EXPECT_EQ(t->indexes()[i].options.case_insensitive, i > 0);
    EXPECT_EQ(t->indexes()[i].options.descending, i == 2);
  }
  EXPECT_EQ(Walk(*t, 0, 1), Strings({"6", "1", "3", "5", "2", "4"}));
  EXPECT_EQ(Walk(*t, 0, 2), Strings({"6", "3", "1", "5", "2", "4"}));
  EXPECT_EQ(Walk(*t, 0, 3), Strings({"6", "1", "2", "3", "4", "5"}));
  // City;Date ascending is the descending City walk turned round, except that 1 stays before 5 in
  // both. Those two share a city, so the date decides, as in the Date walk, where 1 also comes
  // before 5.
  EXPECT_EQ(Walk(*t, 0, 4), Strings({"4", "2", "1", "5", "3", "6"}));
}

TEST(ParadoxCorpus, BcdDigitsAndBlanks) {
  SKIP_WITHOUT_CORPUS();
  auto t = OpenCorpus("paradox/leonhad__paradoxdriver/src/test/resources/fields/bcd.db");
  // The digits are shown in full, with leading zeros and the column's own number of decimals, and
  // a stored zero stays a number.
  EXPECT_EQ(Walk(*t, 0), Strings({"000000000000000000000000000001.23", "-000000000000000000000000000001.23",
                                  "000000000000000000000000000000.00"}));
  // A blank is null here, unlike the zero in the column before.
  EXPECT_EQ(Walk(*t, 1),
            Strings({"00000000000000000000000000000001", "-00000000000000000000000000000001", "null"}));
  EXPECT_EQ(Walk(*t, 2), Strings({".1229999999999999980?00?00000??4?", "-.1229999999999999980?00?00000??4?",
                                  ".9999000000000000118?00?00000??4?"}));
}

TEST(ParadoxCorpus, Level30CompactHeader) {
  SKIP_WITHOUT_CORPUS();
  auto t = OpenCorpus("paradox/leonhad__paradoxdriver/src/test/resources/mtdemo/CUSTOMER.DB");
  ASSERT_EQ(t->columns().size(), 12u);
  EXPECT_EQ(t->columns()[9].name, "Open Balance");
  EXPECT_EQ(t->exact_count(), 28);
  const auto balance = Walk(*t, 9);
  // The first three of 28 records are enough to show a zero and a blank kept apart.
  EXPECT_EQ(std::vector<std::string>(balance.begin(), balance.begin() + 3), Strings({"0", "5", "null"}));
  const auto first = Walk(*t, 1);
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 3),
            Strings({"'Elkins'", "'Fenton'", "'Elizarde'"}));
}

TEST(ParadoxCorpus, CyrillicTablesOfLevel4AndLevel35ReadAlike) {
  SKIP_WITHOUT_CORPUS();
  auto level4 = OpenCorpus("paradox/celebithil__Rparadox/inst/extdata/of_cp866.db");
  auto level35 = OpenCorpus("paradox/celebithil__Rparadox/inst/extdata/of.db");
  EXPECT_EQ(level4->columns()[0].name, base::Utf8ToCp1251("Инвентарный номер"));
  EXPECT_EQ(level4->exact_count(), 2197);
  // The loop indexes both tables by the same column number, so the counts must agree before it
  // starts.
  ASSERT_EQ(level35->columns().size(), level4->columns().size());
  for (std::size_t c = 0; c < level4->columns().size(); ++c) {
    EXPECT_EQ(level35->columns()[c].name, level4->columns()[c].name);
    // Compares whole columns, so a record that is missing, extra or out of place in one table
    // shows up as well.
    EXPECT_EQ(Walk(*level35, c), Walk(*level4, c)) << "column " << c;
  }
  const auto names = Walk(*level4, 3);
  EXPECT_EQ(names.front(), base::Utf8ToCp1251("'АП-Т УЗТ-ПЕРЕНОСНОЙ'"));
}

TEST(ParadoxCorpus, PasswordProtectedTablesOpenOnlyWithTheirPassword) {
  SKIP_WITHOUT_CORPUS();
  const std::string encrypt = "paradox/leonhad__paradoxdriver/src/test/resources/encrypt/";
  // Uses Open, which takes the options that carry a password, and keeps the table source from its
  // result.
  const auto open = [](const std::string& f, const engine::OpenOptions& options) {
    return engine::Engine().Open(Corpus(f), engine::TableKind::kParadox, options).source;
  };
  // Turns the outcome into texts: those of the error, or the single word "opened", which matches
  // no expected refusal and so shows in the failure message.
  const auto refusal = [&](const std::string& f, const engine::OpenOptions& options) {
    try {
      open(f, options);
    } catch (const engine::EngineError& e) {
      return e.texts();
    }
    return std::vector<std::string>{"opened"};
  };
  const std::string kRequired = "Insufficient table rights for operation. Password required.";
  // The engine's own tables, whose password is unknown: any one we try is wrong.
  for (const std::string f : {"encrypted.db", "encrypted35.db", "encryptedmemo.db"}) {
    // No password and a wrong password are told apart by their texts, and both reports name the
    // table.
    EXPECT_EQ(refusal(encrypt + f, {}),
              (std::vector<std::string>{kRequired, "Table: " + Corpus(encrypt + f)}));
    for (const char* password : {"secret", "password", "paradox", "a"}) {
      EXPECT_EQ(refusal(encrypt + f, px::WithPassword(password)),
                (std::vector<std::string>{"Invalid password given.", "Table: " + Corpus(encrypt + f)}))
          << f << " " << password;
    }
  }
  // pxlib's, whose password is known.
  EXPECT_EQ(refusal("peer-made/px_encrypted.db", {}),
            (std::vector<std::string>{kRequired, "Table: " + Corpus("peer-made/px_encrypted.db")}));
  // The same file that was refused above without a password.
  auto t = open("peer-made/px_encrypted.db", px::WithPassword("secret"));
  EXPECT_EQ(Walk(*t, 0), Strings({"1", "2", "3"}));
  EXPECT_EQ(Walk(*t, 1), (std::vector<std::string>{base::Utf8ToCp1251("'Тайна'"), "'hidden text'", "null"}));
}

TEST(ParadoxCorpus, PxlibWrittenTables) {
  SKIP_WITHOUT_CORPUS();
  auto types = OpenCorpus("peer-made/px_types.db");
  // The walks of this table list the same six records, so one position is one record throughout;
  // the third is the blank one in most columns.
  EXPECT_EQ(Walk(*types, 0), Strings({"-5", "1", "2", "3", "4", "2147483647"}));
  EXPECT_EQ(Walk(*types, 2), Strings({"-32767", "1", "null", "0", "32767", "-1"}));
  // Covers both ends of the calendar, years 1 and 9999, and a leap day.
  EXPECT_EQ(Walk(*types, 6),
            Strings({"1899-12-31", "2000-02-29", "null", "0001-01-01", "9999-12-31", "1970-01-01"}));
  // Checks that milliseconds survive: .789 within a day and .999 just before midnight on the last
  // date.
  EXPECT_EQ(Walk(*types, 8),
            Strings({"1899-12-31 23:59:59.000", "2000-02-29 12:34:56.789", "null", "0001-01-01 00:00:00.000",
                     "9999-12-31 23:59:59.999", "1970-01-01 00:00:00.000"}));
  EXPECT_EQ(Walk(*types, 9)[0], "-000000000000000000000000012345.67");
  // Bytes starting with 00 hold data (pxlib's own reader calls them blank).
  EXPECT_EQ(Walk(*types, 10), Strings({"data", "data", "null", "data", "data", "data"}));
  EXPECT_EQ(Walk(*types, 11), Strings({"data", "data", "null", "data", "data", "data"}));
  EXPECT_EQ(Walk(*types, 13), Strings({"data", "data", "null", "data", "data", "null"}));
  EXPECT_EQ(Walk(*types, 15)[1], base::Utf8ToCp1251("'Ёжик в тумане: ёЁ'"));

  auto cp866 = OpenCorpus("peer-made/px_cp866.db");
  EXPECT_EQ(cp866->columns()[0].name, base::Utf8ToCp1251("Ключ"));
  // In this walk capitals stand before small letters, so 'Яблоко' comes ahead of 'ананас'.
  EXPECT_EQ(Walk(*cp866, 0), Strings({"'Абрикос'", "'Бета'", "'Яблоко'", "'ананас'", "'ёлка'"}));
  EXPECT_EQ(Walk(*cp866, 4), Strings({"data", "data", "null", "data", "data"}));

  auto composite = OpenCorpus("peer-made/px_composite5.db");
  EXPECT_EQ(composite->indexes()[0].fields, "Region;Nr");
  // The larger tables are checked by their record count alone, and the empty one must still open
  // and report 0.
  EXPECT_EQ(OpenCorpus("peer-made/px_twolevel.db")->exact_count(), 10000);
  EXPECT_EQ(OpenCorpus("peer-made/px_unkeyed.db")->exact_count(), 963);
  EXPECT_EQ(OpenCorpus("peer-made/px_empty.db")->exact_count(), 0);
}

}  // namespace
