// --index NAME through the program: every tag of a dBASE production index
// (descending, expression and FOR tags among them) orders the page as Perl
// XBase walks the same tag, a Paradox secondary index and "(primary)" go by
// their --info names, and unknown names and --sort beside it are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::CorpusDir;
using testing_support::ScratchDir;

// The page's data rows, each the text between its <tr> and </tr>.
std::vector<std::string> Rows(const std::string& page) {
  std::vector<std::string> rows;
  for (std::size_t at = page.find("<tr>\r\n<td"); at != std::string::npos;
       at = page.find("<tr>\r\n<td", at + 1)) {
    rows.push_back(page.substr(at, page.find("</tr>", at) - at));
  }
  return rows;
}

// Record numbers (from 1) of a tag in the order Perl XBase walks it.
std::vector<uint32_t> PerlOrder(const std::string& index, const std::string& tag, const std::string& dbf) {
  const std::string script = std::string(LUMTABRA_SHARED_DIR) + "/tools/peer_dump/xbase_dump.pl";
  const std::string command = "perl " + cli_testing::Quote(script) + " --order " + cli_testing::Quote(index) +
                              " --tag " + cli_testing::Quote(tag) + " " + cli_testing::Quote(dbf);
  std::vector<uint32_t> order;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return order;
  char line[4096];
  bool header = true;
  while (std::fgets(line, sizeof line, pipe)) {
    if (!header && line[0] == '[')
      order.push_back(static_cast<uint32_t>(std::strtoul(line + 1, nullptr, 10)));
    header = false;
  }
  pclose(pipe);
  return order;
}

// Which records (from 1) a .dbf marks deleted.
std::vector<bool> Deleted(const std::string& dbf) {
  const std::string bytes = testing_support::ReadFile(dbf);
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  const std::size_t count = u16(4) | u16(6) << 16, start = u16(8), length = u16(10);
  std::vector<bool> deleted(count + 1, false);
  for (std::size_t r = 0; r < count; ++r) deleted[r + 1] = bytes.at(start + r * length) == '*';
  return deleted;
}

TEST(IndexNameCli, EveryMdxTagOrdersThePageAsPerlXBaseWalksIt) {
  const std::string corpus = CorpusDir();
  if (corpus.empty() || !std::filesystem::exists("/usr/share/perl5/XBase.pm"))
    GTEST_SKIP() << "no corpus or Perl XBase";
  ScratchDir dir;
  for (const char* stem : {"mdx_db4", "mdx_many"}) {
    const std::string base = corpus + "/peer-made/mdx_xbase64_4/" + stem;
    const std::vector<bool> deleted = Deleted(base + ".dbf");
    const Result plain = RunCli(dir, {"-o", "-", base + ".dbf"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The default page holds the live records in record order.
    std::vector<std::string> by_record(deleted.size());
    const std::vector<std::string> rows = Rows(plain.out);
    std::size_t next = 0;
    for (std::size_t r = 1; r < deleted.size(); ++r) {
      if (!deleted[r]) by_record[r] = rows.at(next++);
    }
    ASSERT_EQ(next, rows.size());
    // Lower case on purpose: names go letter case ignored.
    for (const char* tag : {"name", "namedesc", "cityname", "upname", "qty", "qtydesc", "born", "posqty"}) {
      SCOPED_TRACE(std::string(stem) + " " + tag);
      std::string upper = tag;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::vector<uint32_t> order = PerlOrder(base + ".MDX", upper, base + ".dbf");
      ASSERT_FALSE(order.empty());
      std::vector<std::string> want;
      for (const uint32_t r : order) {
        if (!deleted.at(r)) want.push_back(by_record[r]);
      }
      const Result r = RunCli(dir, {"--index", tag, "-o", "-", base + ".dbf"});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(Rows(r.out), want);
      // Only the FOR tag leaves records out, and says so.
      EXPECT_EQ(r.err.find("has a FOR condition") != std::string::npos, upper == "POSQTY") << r.err;
    }
  }
}

TEST(IndexNameCli, ParadoxIndexesGoByTheirInfoNames) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::string table = corpus + "/paradox/leonhad__paradoxdriver/src/test/resources/db/AREACODES.DB";
  ScratchDir dir;
  // The secondary index "ste" on State, and the one a sort list finds.
  const Result by_name = RunCli(dir, {"--index", "STE", "-o", "-", table});
  const Result by_sort = RunCli(dir, {"--sort", "State", "-o", "-", table});
  ASSERT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_EQ(by_name.out, by_sort.out);
  const Result plain = RunCli(dir, {"-o", "-", table});
  EXPECT_NE(by_name.out, plain.out);
  EXPECT_EQ(Rows(by_name.out).size(), 370u);
  const Result primary = RunCli(dir, {"--index", "(Primary)", "-o", "-", table});
  EXPECT_EQ(primary.status, 0) << primary.err;
  EXPECT_EQ(primary.out, plain.out);

  const Result unknown = RunCli(dir, {"--index", "state", "-o", "p.html", table});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            table + ": Table1: No index named 'state'; the table's indexes are (primary), ste.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("p.html")));
}

// Cyrillic tag names fold on both roads; a table without indexes says so.
TEST(IndexNameCli, NamesFoldTheirLettersAndUnknownNamesListTheOthers) {
  ScratchDir dir;
  testing_support::DbfBuilder b(0x03, {{"NAME", 'C', 8}});
  b.Language(0xC9).TableFlags(0x01);
  for (const char* n : {"Bob", "Ann", "Cyd"}) b.Record({n});
  dir.Write("t.dbf", b.Build());
  dir.Write("t.cdx", testing_support::BuildCdx(
                         {{"\xC8\xCC\xDF", "NAME", {2, 1, 3}}, {"DOWN", "NAME", {3, 1, 2}, false, true}}));
  for (const char* encoding : {"windows-1251", "utf-8"}) {
    SCOPED_TRACE(encoding);
    const Result r = RunCli(dir, {"--encoding", encoding, "--index", "имя", "-o", "-", "t.dbf"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find("Ann"), std::string::npos);
    EXPECT_NE(rows[2].find("Cyd"), std::string::npos);
    const Result unknown = RunCli(dir, {"--encoding", encoding, "--index", "up", "-o", "-", "t.dbf"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "t.dbf: Table1: No index named 'up'; the table's indexes are ИМЯ, DOWN.\n");
  }
  testing_support::DbfBuilder bare(0x03, {{"NAME", 'C', 8}});
  dir.Write("bare.dbf", bare.Record({"x"}).Build());
  EXPECT_EQ(RunCli(dir, {"--index", "x", "bare.dbf"}).err,
            "bare.dbf: Table1: No index named 'x'; the table has none.\n");
}

TEST(IndexNameCli, SortBesideItOrAnEmptyNameIsAUsageError) {
  ScratchDir dir;
  dir.Write("s.conf", "sort = NAME\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--index", "A", "-s", "NAME", "t.dbf"},
        std::vector<std::string>{"--index", "A", "--settings", "s.conf", "t.dbf"},
        std::vector<std::string>{"--index", "", "t.dbf"}}) {
    const Result r = RunCli(dir, args);
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_NE(r.err.find("'--index'"), std::string::npos) << r.err;
  }
}

}  // namespace
