// The benchmark's own .mdx writer is only worth timing against if independent
// readers agree with it: Perl XBase's walk of the tag and our engine's index
// order must both match python3-dbf's reading of the table sorted by the key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "table/ttable.h"
#include "tests/support/command_output.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::SucceededOutput;

const std::string kSource = LUMTABRA_SOURCE_DIR;

bool Available(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct Expected {
  std::vector<long> recnos;       // every record, in key order
  std::vector<std::string> live;  // the keys of the records not deleted, in key order
};

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

Expected ParseExpected(const std::string& text) {
  Expected e;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long recno = 0;
    int deleted = 0;
    std::string hex;
    fields >> recno >> deleted >> hex;
    e.recnos.push_back(recno);
    if (!deleted) e.live.push_back(FromHex(hex));
  }
  return e;
}

std::vector<long> ParseRecnos(const std::string& text) {
  std::vector<long> out;
  std::istringstream lines(text);
  for (long n; lines >> n;) out.push_back(n);
  return out;
}

TEST(BenchMdx, PeersAndEngineWalkTheWrittenTagInKeyOrder) {
  if (!Available("perl -MXBase -MXBase::Index -e1") || !Available("/usr/bin/python3 -c 'import dbf'"))
    GTEST_SKIP() << "Perl XBase or python3-dbf is not installed";
  testing_support::ScratchDir dir;
  const std::string table = dir.Path("t.dbf");
  // 3000 records: three levels of 1 KB blocks, blank keys, equal keys, deleted records.
  ASSERT_TRUE(SucceededOutput("perl " + kSource + "/bench/gen_dbf.pl 3000 11 " + table));
  ASSERT_TRUE(SucceededOutput("/usr/bin/python3 " + kSource + "/bench/gen_mdx.py " + table + " NAME"));

  const auto expected_text =
      SucceededOutput("/usr/bin/python3 " + kSource + "/tests/bench/mdx_expected.py " + table + " NAME");
  ASSERT_TRUE(expected_text);
  const Expected expected = ParseExpected(*expected_text);
  ASSERT_EQ(expected.recnos.size(), 3000u);
  ASSERT_LT(expected.live.size(), expected.recnos.size()) << "the table should hold deleted records";

  const auto walk =
      SucceededOutput("perl " + kSource + "/tests/bench/mdx_walk.pl " + dir.Path("t.mdx") + " NAME");
  ASSERT_TRUE(walk);
  EXPECT_EQ(ParseRecnos(*walk), expected.recnos);

  table::TTable t;
  t.SetTableName(table);
  t.SetIndexFieldNames("NAME");
  t.Open();
  std::vector<std::string> names;
  for (t.First(); !t.Eof(); t.Next()) names.emplace_back(t.Fields(0).value().text);
  EXPECT_EQ(names, expected.live);
}

}  // namespace
