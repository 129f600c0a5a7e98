// lumtabra-cli over the real dBASE tables of the shared corpus: every table
// gives a page or a message, and the tables whose content is known show it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ScratchDir;

using Rows = std::vector<std::vector<std::string>>;

// The data rows of a page: the texts of each row's cells, a placeholder cell as "_".
Rows CellsOf(const std::string& page) {
  Rows rows;
  std::size_t at = 0;
  bool in_row = false;
  while (at < page.size()) {
    std::size_t end = page.find("\r\n", at);
    if (end == std::string::npos) end = page.size();
    const std::string line = page.substr(at, end - at);
    at = end + 2;
    if (line == "<tr>") {
      in_row = true;
      rows.emplace_back();
    } else if (line == "</tr>") {
      in_row = false;
    } else if (in_row && line.rfind("<td>", 0) == 0 && line.size() >= 9) {
      rows.back().push_back(line.substr(4, line.size() - 9));
    }
  }
  // The first row holds the header cells, which are no <td>.
  if (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
  return rows;
}

std::vector<std::string> Column(const Rows& rows, std::size_t column) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(column < r.size() ? r[column] : "(none)");
  return out;
}

class CliCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbase = CorpusDir().empty() ? "" : CorpusDir() + "/dbase";
    if (dbase.empty() || !std::filesystem::is_directory(dbase)) GTEST_SKIP() << NoCorpus();
  }
  Result Page(const std::vector<std::string>& args) { return RunCli(scratch, dbase, args); }

  std::string dbase;
  ScratchDir scratch;
};

TEST_F(CliCorpusTest, EveryDbaseTableGivesAPageOrAMessage) {
  std::vector<std::string> tables;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dbase)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && ext == ".dbf")
      tables.push_back(std::filesystem::relative(e.path(), dbase).string());
  }
  ASSERT_FALSE(tables.empty());
  std::vector<std::string> args{"-o", "-"};
  args.insert(args.end(), tables.begin(), tables.end());
  const Result r = Page(args);
  ASSERT_NE(r.status, -1) << "the program did not end by itself";
  std::size_t pages = 0;
  for (std::size_t at = 0; (at = r.out.find("</HTML>\r\n", at)) != std::string::npos; at += 9) ++pages;
  // A table that failed has a report line; a warning is none.
  std::size_t failed = 0;
  for (const auto& t : tables) {
    bool report = false;
    for (std::size_t at = r.err.find(t + ": "); at != std::string::npos; at = r.err.find(t + ": ", at + 1)) {
      report |= (at == 0 || r.err[at - 1] == '\n') && r.err.compare(at + t.size() + 2, 9, "warning: ") != 0;
    }
    failed += report ? 1 : 0;
  }
  EXPECT_EQ(pages + failed, tables.size()) << r.err;
  EXPECT_EQ(r.status, failed == 0 ? 0 : 1);
}

TEST_F(CliCorpusTest, KnownTablesShowWhatTheyHold) {
  {
    // Visual FoxPro, Windows-1251: the texts pass into the page unchanged.
    const Result r = Page({"-o", "-", "infused__dbf/spec/fixtures/cp1251.dbf"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows rows = CellsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(rows[1][1], "\xE1\xEE\xEB\xFC\xED\xE8\xF7\xED\xEE\xE5");  // больничное
    EXPECT_EQ(rows[2][1], "\xCD\xC8\xC8");                              // НИИ
  }
  {
    // dBASE III+ with a deleted second record, which no page shows.
    const Result r =
        Page({"-o", "-", "DANS-KNAW__dans-dbf-lib/src/test/resources/dbase3plus/cars_del/cars.dbf"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows rows = CellsOf(r.out);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "PASSAT");
    EXPECT_EQ(rows[1][0], "JETTA");
    EXPECT_EQ(r.out.find("POLO"), std::string::npos);
  }
  {
    // dBASE 7 ordered by a tag named in small letters: the tag's record order.
    const Result r =
        Page({"-s", "importance", "-o", "-", "dbasellc__dBASEPlusGettingStarted_2_8_Samples/Data/qaid.DBF"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto ids = Column(CellsOf(r.out), 0);
    ASSERT_EQ(ids.size(), 18u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 10),
              (std::vector<std::string>{"3", "4", "7", "9", "13", "14", "17", "2", "5", "6"}));
  }
  {
    // A memo file gone: the page still comes, with a warning that says so.
    const std::string table = "infused__dbf/spec/fixtures/dbase_83_missing_memo.dbf";
    const Result r = Page({"-o", "-", table});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("</HTML>"), std::string::npos);
    EXPECT_EQ(r.err,
              table +
                  ": warning: the memo file (.DBT) is missing: memo fields that point at a block show as "
                  "holding data\n");
  }
  {
    // A tag with an expression key is no index for a field list.
    const Result r = Page({"-s", "STR(Importance)+STR(Engineer_No)", "-o", "-",
                           "dbasellc__dBASEPlusGettingStarted_2_8_Samples/Data/qaid.DBF"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "dbasellc__dBASEPlusGettingStarted_2_8_Samples/Data/qaid.DBF: Table1: No index for fields "
              "'STR(Importance)+STR(Engineer_No)'\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliCorpusTest, ATableThatNeedsAPasswordGivesTheEnginesMessage) {
  const std::string paradox = CorpusDir() + "/paradox";
  const std::string table = "leonhad__paradoxdriver/src/test/resources/encrypt/encrypted.db";
  if (!std::filesystem::exists(paradox + "/" + table)) GTEST_SKIP() << "no encrypted Paradox table";
  const Result r = RunCli(scratch, paradox, {"-o", scratch.Path("p.html"), table});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, table + ": Insufficient table rights for operation. Password required.\nTable: " +
                       paradox + "/" + table + ".\n");
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("p.html")));
}

}  // namespace
