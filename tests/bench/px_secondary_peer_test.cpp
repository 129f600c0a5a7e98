// The benchmark's Paradox secondary index is pxlib's table with a few header
// bytes set by hand, so it is only worth timing if readers agree on it: pxlib
// reading the index file as a table and our engine's index order must both give
// pxlib's reading of the table sorted by NAME's stored bytes, then by the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "table/ttable.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kSource = LUMTABRA_SOURCE_DIR;

bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Each line of a tab-separated dump, split into its cells.
std::vector<std::vector<std::string>> Rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(std::move(cells));
  }
  return rows;
}

TEST(BenchParadoxIndex, PxlibAndEngineReadTheWrittenIndexInKeyOrder) {
  testing_support::ScratchDir dir;
  const std::string flags = " $(pkg-config --cflags --libs pxlib) -lm";
  if (!Succeeds("pkg-config --exists pxlib") ||
      !Succeeds("cc -O1 -o " + dir.Path("gen_px") + " " + kSource + "/bench/gen_px.c" + flags) ||
      !Succeeds("cc -O1 -o " + dir.Path("dump") + " " + kSource + "/bench/px_peer_dump.c" + flags)) {
    GTEST_SKIP() << "pxlib or a C compiler is not installed";
  }
  // 3000 records: many index blocks, blank names, equal names with different keys.
  ASSERT_TRUE(Succeeds(dir.Path("gen_px") + " 3000 5 " + dir.Path("t.db")));
  ASSERT_TRUE(Succeeds(dir.Path("dump") + " " + dir.Path("t.db") + " " + dir.Path("t.txt")));
  ASSERT_TRUE(Succeeds(dir.Path("dump") + " " + dir.Path("t.X02") + " " + dir.Path("x.txt")));

  // The dump's texts are Windows-1251; the index orders the stored cp866 bytes.
  auto rows = Rows(dir.Path("t.txt"));
  ASSERT_EQ(rows.size(), 3000u);
  // The generated names use only letters both pages have, so the mapping back is one to one.
  const base::CodePageConverter to_1251(866);
  std::string cp866_of(256, '?');
  for (int b = 0; b < 256; ++b) {
    const std::string converted = to_1251.Convert(std::string(1, static_cast<char>(b)));
    cp866_of[static_cast<unsigned char>(converted[0])] = static_cast<char>(b);
  }
  auto stored = [&](const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += cp866_of[c];
    return out;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    const std::string x = stored(a[1]), y = stored(b[1]);
    return x != y ? x < y : std::stol(a[0]) < std::stol(b[0]);
  });
  std::vector<std::string> expected;
  for (const auto& r : rows) expected.push_back(r[0]);

  std::vector<std::string> from_index;
  for (const auto& r : Rows(dir.Path("x.txt"))) from_index.push_back(r.at(1));
  EXPECT_EQ(from_index, expected);

  table::TTable t;
  t.SetTableName(dir.Path("t.db"));
  t.SetIndexFieldNames("NAME");
  t.Open();
  std::vector<std::string> ids;
  for (t.First(); !t.Eof(); t.Next()) ids.push_back(std::to_string(t.Fields(0).value().integer));
  EXPECT_EQ(ids, expected);
}

}  // namespace
