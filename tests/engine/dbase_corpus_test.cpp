// The real dBASE-family tables of the shared corpus: every table opens or fails
// with a clear engine error, and the tables described in dbase-truth.md read
// as described there. Skipped when ../shared is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ReadAll;

// Runs real tables through the engine and compares counts, columns, rows and index walks with
// fixed expectations or with the output of an outside Perl reader. Open gets the table, and its
// local Engine is gone by the time it returns, so a table source has to work without it.
// LiveRecordNumbers reads the raw file to find the undeleted records, and RowsOf uses that list to
// turn record numbers into rows. The rows of a physical read thus serve as the yardstick for the
// rows of an index walk. The tests skip themselves when CorpusDir gives an empty path.
std::unique_ptr<engine::TableSource> Open(const std::string& path) {
  engine::Engine e;
  return e.OpenTable(path, engine::TableKind::kDbase);
}

// The live records' numbers (from 1), read from the table's own header and
// deletion bytes, so that index walks can be checked against record numbers.
std::vector<uint32_t> LiveRecordNumbers(const std::string& path) {
  // The path must name a file of at least 12 bytes, since the header offsets used below go up to
  // 11.
  const std::string b = testing_support::ReadFile(path);
  // Low byte first. The casts matter where char is signed: 0xE0 would otherwise turn negative and
  // fill the upper bits. Bytes 0x41 0x01 give 0x41 | 0x01 << 8 = 321.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
  };
  // Put together from bytes 4 to 6, low byte first: a count of 2155 is stored as 0x6B 0x08 0x00,
  // and 0x6B | 0x0008 << 8 gives 2155 again.
  const uint32_t count = static_cast<unsigned char>(b[4]) | u16(5) << 8;
  const std::size_t header = u16(8);
  const std::size_t length = u16(10);
  std::vector<uint32_t> live;
  // Record n ends at header + n * length, so a record that does not fit whole ends the loop. With
  // a header of 97 and a length of 20, record 3 needs a file of at least 157 bytes.
  for (uint32_t n = 1; n <= count && header + n * length <= b.size(); ++n) {
    // The first byte of a record is its deletion byte. Any value but '*' counts as live, 0x00
    // included.
    if (b[header + (n - 1) * length] != '*') live.push_back(n);
  }
  return live;
}

// The rows an index walk must give for `records` (record numbers in tag
// order), deleted ones left out.
std::vector<std::vector<std::string>> RowsOf(engine::TableSource& t, const std::string& path,
                                             const std::vector<uint32_t>& records) {
  // Without an index ReadAll goes through the table in physical order and leaves deleted records
  // out, so rows[i] belongs to record live[i].
  const auto rows = ReadAll(t);
  const auto live = LiveRecordNumbers(path);
  // From record number to position in rows. With records 1 to 3 and record 2 deleted, live is {1,
  // 3} and row_of[3] is 1.
  std::map<uint32_t, std::size_t> row_of;
  for (std::size_t i = 0; i < live.size(); ++i) row_of[live[i]] = i;
  std::vector<std::vector<std::string>> out;
  for (uint32_t r : records) {
    // A number that is not live is passed over in silence, so the result can be shorter than the
    // list. The at() throws if the engine gave fewer rows than the raw bytes show live records.
    if (row_of.count(r)) out.push_back(rows.at(row_of[r]));
  }
  return out;
}

// A table ends in one of two ways: it opens and its row counts agree, or it throws exactly the
// error listed for it. The outer catch also takes errors thrown while the rows are read, not just
// those from opening.
TEST(DbaseCorpus, EveryTableOpensOrFailsWithAClearError) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  // The tables that must fail, and the one stale tag, with why.
  const std::map<std::string, std::string> refused = {
      {"infused__dbf/spec/fixtures/dbase_02.dbf", "Unknown table type."},  // dBASE II
  };
  // Path to the one tag of that table whose walk may fail; the table's other tags must still walk.
  const std::map<std::string, std::string> stale_tags = {
      // records 2-9 were added by a writer that left the .cdx alone
      {"luads__php-xbase/tests/Resources/foxpro/issue115.dbf", "DENUMIRE"},
  };
  int opened = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    std::string ext = entry.path().extension().string();
    // Upper case makes .dbf, .Dbf and .DBF alike. toupper is undefined for negative values, hence
    // the cast through unsigned char.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".DBF") continue;
    const std::string path = entry.path().string();
    // Taken relative to the dbase folder so that it matches the keys of the two maps; a table
    // elsewhere in the corpus gets a path that begins with "../". generic_string keeps '/' as the
    // separator on any platform.
    const std::string rel = fs::relative(entry.path(), fs::path(corpus) / "dbase").generic_string();
    SCOPED_TRACE(rel);
    try {
      auto t = Open(path);
      EXPECT_FALSE(refused.count(rel)) << "opened a table that must fail";
      const auto rows = ReadAll(*t);
      // exact_count leaves deleted records out, as ReadAll does, while plain_count may be higher:
      // cars.dbf below has 3 and 4.
      EXPECT_EQ(static_cast<int64_t>(rows.size()), t->exact_count());
      EXPECT_LE(t->exact_count(), t->plain_count());
      for (std::size_t i = 0; i < t->indexes().size(); ++i) {
        // The inner try keeps a stale tag from ending the table's check: the loop goes on with the
        // next tag.
        try {
          // Not an equality, because unique and FOR tags may hold fewer records than the table.
          EXPECT_LE(static_cast<int64_t>(ReadAll(*t, i).size()), t->exact_count());
        } catch (const engine::EngineError& e) {
          const auto it = stale_tags.find(rel);
          EXPECT_TRUE(it != stale_tags.end() && it->second == t->indexes()[i].name) << e.what();
          EXPECT_EQ(e.texts().at(0), "Index is out of date.");
        }
      }
      ++opened;
    } catch (const engine::EngineError& e) {
      const auto it = refused.find(rel);
      // Must be an ASSERT, since the next line dereferences the iterator. An error from an
      // unlisted table therefore ends the whole test.
      ASSERT_TRUE(it != refused.end()) << e.what();
      EXPECT_EQ(e.texts().at(0), it->second);
      // The second text carries the path as it was given to Open, not the relative one.
      EXPECT_EQ(e.texts().at(1), "Table: " + path);
    }
  }
  // Keeps an empty or half-filled corpus from passing with next to nothing checked.
  EXPECT_GT(opened, 150);
}

// What one tag must look like. Either fields or expression is filled and the other is empty; a
// filled expression also means the tag must be flagged as an expression index.
struct TagTruth {
  std::string name;
  std::string fields;
  std::string expression;
  bool descending;
  std::vector<uint32_t> first_records;  // in tag order, deleted included
};

// Expected state of one table. The tags stand in the order in which the table lists them, as they
// are compared by position, and an empty list means the table must open without indexes.
struct TableTruth {
  std::string path;  // under corpus/
  int64_t plain;
  int64_t exact;
  std::string columns;  // names joined by ','
  std::vector<std::string> first_row;
  std::vector<TagTruth> tags;
};

TEST(DbaseCorpus, TablesReadAsTheTruthFileSays) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  // Cells are written in the text form ReadAll gives, so "data", "null", "T" and "F" stand for
  // values and not for stored bytes.
  const TableTruth tables[] = {
      {"dbase/dbasellc__dBASEPlusGettingStarted_2_8_Samples/Data/qaid.DBF",
       18,
       18,
       "QAID_No,Engineer_No,Importance,Open,Summary,Detail",
       {"1", "1", "3", "T", "Sample is missing quotes for setWebMasterAddress", "data"},
       {{"IMPORTANCE_ENGINEER",
         "",
         "STR(Importance)+STR(Engineer_No)",
         false,
         {9, 3, 4, 17, 7, 13, 14, 10, 15, 5}},
        {"IMPORTANCE", "Importance", "", false, {3, 4, 7, 9, 13, 14, 17, 2, 5, 6}},
        {"ENGINEER_NO", "Engineer_No", "", false, {1, 8, 9, 10, 15, 3, 4, 5, 11, 16}},
        {"QAID_NO", "QAID_No", "", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ENGINEER_IMPORTANCE",
         "",
         "STR(Engineer_No)+STR(Importance)",
         false,
         {9, 10, 15, 1, 8, 3, 4, 17, 5, 16}}}},
      {"dbase/DANS-KNAW__dans-dbf-lib/src/test/resources/dbase3plus/cars_del/cars.dbf",
       4,
       3,
       "NAME,YEAR,SEDAN,PROD_DATE,CC,DESCR",
       {"PASSAT", "0", "F", "1977-01-01", "0", "data"},
       {}},
      // language byte 0: the cp866 bytes pass unconverted
      {"dbase/DANS-KNAW__dans-dbf-lib/src/test/resources/russian_foxpro/rus.dbf",
       2,
       2,
       "ID,BOOK,AUTHOR,PUBLISHER,PAGES,DATE",
       {"1", "data",
        "\x8C\xA0\xE0\xE2\xA8\xAD \x94\xA0\xE3\xAB\xA5\xE0,\x8A\xA5\xAD\xE2 \x81\xA5\xAA,\x84\xA6\xAE\xAD "
        "\x81\xE0\xA0\xE3\xAD,\x82\xA8\xAB\xEC\xEF\xAC \x80\xAF\xA4\xA0\xA9\xAA,\x84\xAE\xAD "
        "\x90\xAE\xA1\xA5\xE0\xE2\xE1",
        "Addison-Wesley Professional", "464", "1999-08-07"},
       {}},
      // flagged production index missing: opens without indexes
      {"dbase/infused__dbf/spec/fixtures/cp1251.dbf",
       4,
       4,
       "RN,NAME",
       {"1",
        "\xE0\xEC\xE1\xF3\xEB\xE0\xF2\xEE\xF0\xED\xEE-"
        "\xEF\xEE\xEB\xE8\xEA\xEB\xE8\xED\xE8\xF7\xE5\xF1\xEA\xEE\xE5"},
       {}},
      {"dbase/ArielVillalona__FoxProDbConnection/Northwind/employees.dbf",
       9,
       9,
       "EMPLOYEEID,LASTNAME,FIRSTNAME,TITLE,TITLEOFCOU,BIRTHDATE,HIREDATE,ADDRESS,CITY,REGION,POSTALCODE,"
       "COUNTRY,"
       "HOMEPHONE,EXTENSION,PHOTO,NOTES,REPORTSTO",
       {"1", "Davolio", "Nancy", "Sales Representative", "Ms.", "1968-12-08", "1992-05-01",
        "507 - 20th Ave. E.", "Seattle", "WA", "98122", "USA", "(206) 555-9857", "5467", "data", "data", "2"},
       {{"EMPLOYEEID", "EMPLOYEEID", "", false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"LASTNAME", "", "UPPER(lastname)", false, {5, 8, 1, 9, 2, 7, 3, 4, 6}},
        {"POSTALCODE", "", "UPPER(postalcode)", false, {3, 4, 8, 1, 2, 6, 7, 5, 9}},
        {"REPORTSTO", "REPORTSTO", "", false, {2, 1, 3, 4, 5, 8, 6, 7, 9}}}},
      {"dbase/ArielVillalona__FoxProDbConnection/Northwind/orderdetails.dbf",
       2155,
       2103,
       "ORDERID,PRODUCTID,UNITPRICE,QUANTITY,DISCOUNT",
       {"10267", "40", "14.699999999999999", "50", "0"},
       {{"ORDERID", "ORDERID", "", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"PRIMARYKEY", "", "STR(orderid)+STR(productid)", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"PRODUCTID", "PRODUCTID", "", false, {100, 124, 185, 270, 283, 327, 421, 440, 610, 724}}}},
      {"dbase/incubus__DBD-XBase/t/rooms.dbf",
       42,
       42,
       "ROOMNAME,FACILITY",
       {" None", "null"},
       {{"AUDIO", "", "roomname", false, {23, 28, 24, 18, 19, 20, 21, 22, 33, 34}},
        {"FACILITY", "FACILITY", "", false, {1, 42, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"FILM", "", "roomname", false, {36, 37, 29, 30, 31, 32}},
        {"MAIN", "", "roomname", false, {40, 41, 2, 4, 8, 9, 5, 7, 11, 10}},
        {"ROOMNAME", "ROOMNAME", "", false, {42, 1, 23, 40, 41, 2, 4, 8, 9, 5}}}},
      // .ndx and .ntx files are never opened with the table
      {"dbase/incubus__DBD-XBase/t/ndx-num.dbf", 594, 594, "FIELD1", {"1001"}, {}},
      {"dbase/incubus__DBD-XBase/t/ntx-char.dbf", 68, 68, "V1", {"10"}, {}},
  };
  for (const TableTruth& truth : tables) {
    SCOPED_TRACE(truth.path);
    const std::string path = corpus + "/" + truth.path;
    auto t = Open(path);
    EXPECT_EQ(t->plain_count(), truth.plain);
    EXPECT_EQ(t->exact_count(), truth.exact);
    std::string names;
    for (const auto& c : t->columns()) names += (names.empty() ? "" : ",") + c.name;
    EXPECT_EQ(names, truth.columns);
    EXPECT_EQ(ReadAll(*t).at(0), truth.first_row);
    // An ASSERT, because the loop below uses the same position in both lists.
    ASSERT_EQ(t->indexes().size(), truth.tags.size());
    for (std::size_t i = 0; i < truth.tags.size(); ++i) {
      const TagTruth& tag = truth.tags[i];
      SCOPED_TRACE(tag.name);
      const auto& ix = t->indexes()[i];
      EXPECT_EQ(ix.name, tag.name);
      EXPECT_EQ(ix.fields, tag.fields);
      EXPECT_EQ(ix.expression, tag.expression);
      // The rooms tags AUDIO, FILM and MAIN have a bare field name as their expression and must be
      // flagged all the same.
      EXPECT_EQ(ix.options.expression, !tag.expression.empty());
      EXPECT_EQ(ix.options.descending, tag.descending);
      const auto walked = ReadAll(*t, i);
      // RowsOf drops deleted records, so want may have fewer rows than first_records has numbers.
      const auto want = RowsOf(*t, path, tag.first_records);
      // Keeps walked.begin() + want.size() in range on the next line.
      ASSERT_GE(walked.size(), want.size());
      // Compares just the start of the walk; the order after the listed records is not checked
      // here.
      EXPECT_EQ(std::vector<std::vector<std::string>>(walked.begin(), walked.begin() + want.size()), want);
    }
  }
}

// The MDX tags written by xbase64 (descending, expression and FOR tags) walk in
// the order Perl XBase reads from the same files.
TEST(DbaseCorpus, MdxOrdersAgreeWithPerlXBase) {
  const std::string corpus = CorpusDir();
  const std::string script = std::string(LUMTABRA_SHARED_DIR) + "/tools/peer_dump/xbase_dump.pl";
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  // Both the dump script and the Perl module are needed. The module is looked for in this one
  // place, so a copy installed elsewhere still leads to a skip.
  if (!fs::exists(script) || !fs::exists("/usr/share/perl5/XBase.pm")) GTEST_SKIP() << "no Perl XBase";
  for (const char* stem : {"mdx_db4", "mdx_many"}) {
    const std::string base = corpus + "/peer-made/mdx_xbase64_4/" + stem;
    auto t = Open(base + ".dbf");
    ASSERT_EQ(t->indexes().size(), 8u);
    for (std::size_t i = 0; i < t->indexes().size(); ++i) {
      const std::string& tag = t->indexes()[i].name;
      SCOPED_TRACE(std::string(stem) + " " + tag);
      // Single quotes hold a path with blanks together in the shell. The tag name goes in bare, so
      // it must be a plain word.
      const std::string command =
          "perl '" + script + "' --order '" + base + ".MDX' --tag " + tag + " '" + base + ".dbf'";
      FILE* pipe = popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::vector<uint32_t> order;
      char line[4096];
      bool header = true;
      while (std::fgets(line, sizeof line, pipe)) {
        // The first line of output is passed over. After it, a line that begins with "[12" gives
        // record 12, as strtoul stops at the first character that is not a digit.
        if (header) {
          header = false;
          continue;
        }
        if (line[0] == '[') order.push_back(static_cast<uint32_t>(std::strtoul(line + 1, nullptr, 10)));
      }
      // A nonzero exit means the script failed, and the order read so far may be cut short.
      ASSERT_EQ(pclose(pipe), 0);
      // An empty order would agree with an empty walk and prove nothing.
      ASSERT_FALSE(order.empty());
      // The whole walk is compared here, not just its start. RowsOf takes out deleted records the
      // script may have listed.
      EXPECT_EQ(ReadAll(*t, i), RowsOf(*t, base + ".dbf", order));
    }
    // Makes sure the files still hold a descending, an expression and a FOR tag at these places,
    // so that the walks above have covered those kinds.
    const auto& ix = t->indexes();
    EXPECT_TRUE(ix[1].options.descending);
    EXPECT_EQ(ix[2].expression, "CITY+NAME");
    EXPECT_TRUE(ix[7].options.expression);  // POSQTY: NAME FOR QTY>0
  }
}

}  // namespace
