// Stand-alone index files made by real writers: .ndx and .ntx by xbase64,
// FoxBASE+ .idx by Perl XBase (tests/engine/xbase64_peer.cpp and
// xbase_peer.pl, built and run here), and those of the shared corpus. Our
// order of each must be Perl XBase's walk of the same file, deleted records
// left out; where the writer or the walk is known to go wrong, the test says
// what happens instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/command_output.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

using engine::EngineError;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Its standard output, its errors dropped; nullopt when it failed.
std::optional<std::string> Output(const std::string& command) {
  return testing_support::SucceededOutput(command + " 2>/dev/null");
}

const std::string kSource = LUMTABRA_SOURCE_DIR;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Perl XBase's walk: the record numbers in the index's order.
std::vector<uint32_t> PerlWalk(const std::string& index, const std::string& table,
                               const std::string& tag = "") {
  const auto out = Output("perl " + Quoted(kSource + "/tests/engine/xbase_peer.pl") + " walk " +
                          Quoted(index) + " " + Quoted(table) + (tag.empty() ? "" : " " + tag));
  EXPECT_TRUE(out) << index;
  std::vector<uint32_t> records;
  std::istringstream lines(out.value_or(""));
  for (uint32_t r; lines >> r;) records.push_back(r);
  return records;
}

std::unique_ptr<engine::TableSource> OpenTable(const std::string& table, const std::string& index = "") {
  engine::OpenOptions options;
  options.index_file = index;
  return engine::Engine().Open(table, engine::TableKind::kDbase, options).source;
}

// The table's live records in the order `records` names them.
Rows RowsInOrder(const std::string& table, const std::vector<uint32_t>& records) {
  const std::string bytes = testing_support::ReadFile(table);
  const auto u = [&](std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const uint32_t count = u(4, 4), header = u(8, 2), length = u(10, 2);
  const Rows physical = testing_support::ReadAll(*OpenTable(table));
  std::vector<int64_t> row_of(count + 1, -1);
  for (uint32_t r = 1, live = 0; r <= count; ++r) {
    if (bytes[header + (r - 1) * length] != '*') row_of[r] = live++;
  }
  Rows rows;
  for (const uint32_t r : records) {
    if (r >= 1 && r <= count && row_of[r] >= 0) rows.push_back(physical[static_cast<std::size_t>(row_of[r])]);
  }
  return rows;
}

bool RepeatsARecord(std::vector<uint32_t> records) {
  std::sort(records.begin(), records.end());
  return std::adjacent_find(records.begin(), records.end()) != records.end();
}

std::string Refusal(const std::string& table, const std::string& index) {
  try {
    testing_support::ReadAll(*OpenTable(table, index));
  } catch (const EngineError& e) {
    return e.texts().front();
  }
  return "";
}

class StandalonePeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::ScratchDir;
    const std::string program = dir_->Path("xbase64_peer");
    std::filesystem::create_directory(dir_->Path("t"));
    available_ = Output("perl -MXBase -MXBase::Index -e1").has_value() &&
                 Output("c++ -O1 -o " + program + " " + Quoted(kSource + "/tests/engine/xbase64_peer.cpp") +
                        " -lxbase64")
                     .has_value();
    written_ =
        available_ &&
        Output("perl " + Quoted(kSource + "/tests/engine/xbase_peer.pl") + " tables " + dir_->Path("t")) &&
        Output(program + " " + dir_->Path("t"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!available_)
      GTEST_SKIP() << "Perl XBase, xbase64 (libxbase64-dev) or a C++ compiler is not installed";
    ASSERT_TRUE(written_) << "the writers failed";
  }
  static std::string Path(const std::string& name) { return dir_->Path("t/" + name); }

  static inline testing_support::ScratchDir* dir_ = nullptr;
  static inline bool available_ = false;
  static inline bool written_ = false;
};

TEST_F(StandalonePeer, OrdersAreThoseOfPerlXBasesWalk) {
  const std::vector<std::string> files = {
      "a_name.ndx", "a_qty.ndx", "a_day.ndx",  "a_namecity.ndx", "a_uqty.ndx", "b_name.ndx",
      "c_name.ndx", "a_qty.ntx", "a_day.ntx",  "b_name.ntx",     "c_name.ntx", "d_name.idx",
      "d_qty.idx",  "d_day.idx", "e_code.idx", "e_n.idx",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string table = Path(file.substr(0, 1) + ".dbf");
    const auto walk = PerlWalk(Path(file), table);
    ASSERT_FALSE(RepeatsARecord(walk));
    const Rows ours = testing_support::ReadAll(*OpenTable(table, Path(file)));
    EXPECT_EQ(ours, RowsInOrder(table, walk));
    if (file[0] == 'a') {
      EXPECT_EQ(ours.size(), 384u);  // 400, 16 deleted
    }
  }
}

// Where the writers go wrong, their files are refused as out of date: xbase64
// sometimes splits a page so that one record is in the tree twice and
// another not at all (Perl's walk shows the same), and Perl XBase's writer
// leaves the entries past its fourth leaf out of the tree.
TEST_F(StandalonePeer, FilesTheirWritersBrokeAreOutOfDate) {
  for (const char* file : {"a_name.ntx", "a_uname.ntx", "f_code.idx"}) {
    SCOPED_TRACE(file);
    const std::string table = Path(std::string(1, file[0]) + ".dbf");
    const auto walk = PerlWalk(Path(file), table);
    EXPECT_TRUE(RepeatsARecord(walk) || walk.size() < 300) << walk.size();
    EXPECT_EQ(Refusal(table, Path(file)), "Index is out of date.");
  }
}

// Perl XBase's walk of a three-level .ntx gives one inner entry twice; ours
// gives every record once, in the order of the key's bytes.
TEST_F(StandalonePeer, AThreeLevelNtxReadsInKeyOrderWherePerlRepeatsAnEntry) {
  const std::string table = Path("a.dbf");
  EXPECT_EQ(PerlWalk(Path("a_namecity.ntx"), table).size(), 401u);
  const Rows ours = testing_support::ReadAll(*OpenTable(table, Path("a_namecity.ntx")));
  Rows sorted = testing_support::ReadAll(*OpenTable(table));
  // RECNO, NAME, CITY: NAME is distinct and padded, so NAME+CITY sorts as NAME.
  const auto padded = [](const std::string& s) { return s + std::string(20 - s.size(), ' '); };
  std::sort(sorted.begin(), sorted.end(),
            [&](const auto& x, const auto& y) { return padded(x[1]) < padded(y[1]); });
  EXPECT_EQ(ours, sorted);
}

// The corpus' index files whose tables lie beside them; one made for another
// table than the one beside it; compact .idx files made of real FoxPro tags.
TEST_F(StandalonePeer, CorpusFilesReadAsPerlWalksThem) {
  const std::string corpus = testing_support::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << testing_support::NoCorpus();
  const std::string t = corpus + "/dbase/incubus__DBD-XBase/t/";
  const std::string samples = corpus + "/dbase/dbasellc__dBASEPlusGettingStarted_2_8_Samples/";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {t + "ndx-char.ndx", t + "ndx-char.dbf"},
      {t + "ndx-date.ndx", t + "ndx-date.dbf"},
      {t + "ndx-num.ndx", t + "ndx-num.dbf"},
      {t + "ntx-char.ntx", t + "ntx-char.dbf"},
      {samples + "engineer.ndx", samples + "Data/qaid.DBF"},
      {corpus + "/peer-made/xb_db4_name.ndx", corpus + "/peer-made/xb_db4_memo.dbf"},
      {corpus + "/peer-made/xb_db4_upper.ndx", corpus + "/peer-made/xb_db4_memo.dbf"},
      {corpus + "/peer-made/xb_db3_code.ndx", corpus + "/peer-made/xb_db3_ndx.dbf"},
      {corpus + "/peer-made/xb_db3_id.ndx", corpus + "/peer-made/xb_db3_ndx.dbf"},
  };
  for (const auto& [index, table] : cases) {
    SCOPED_TRACE(index);
    const auto walk = PerlWalk(index, table);
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(testing_support::ReadAll(*OpenTable(table, index)), RowsInOrder(table, walk));
  }
  // engineer.ndx is qaid's (18 entries), not that of engineer.dbf (6 records).
  EXPECT_EQ(Refusal(samples + "Data/engineer.dbf", samples + "engineer.ndx"), "Corrupt index.");
}

// A .cdx tag whose 1024-byte header is copied to the file's start is a
// compact .idx: its nodes stay where they were.
std::string CompactIdxOf(const std::string& cdx, const std::string& key, const std::string& for_condition) {
  std::string bytes = testing_support::ReadFile(cdx);
  const std::string pool = key + std::string(1, '\0') + for_condition + std::string(1, '\0');
  for (std::size_t at = 1024; at + 1024 <= bytes.size(); at += 512) {
    if ((bytes[at + 14] & 0x20) && bytes.compare(at + 512, pool.size(), pool) == 0) {
      bytes.replace(0, 1024, bytes, at, 1024);
      bytes[14] = static_cast<char>(bytes[14] & ~0x40);  // no longer a compound file's
      return bytes;
    }
  }
  ADD_FAILURE() << "no tag " << key << " in " << cdx;
  return {};
}

TEST_F(StandalonePeer, CompactIdxFilesMadeOfRealTagsReadAsPerlWalksTheTags) {
  const std::string corpus = testing_support::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << testing_support::NoCorpus();
  const std::string rooms = corpus + "/dbase/incubus__DBD-XBase/t/rooms";
  struct Case {
    std::string tag, key, for_condition;
  };
  for (const Case& c : std::vector<Case>{{"ROOMNAME", "roomname", ""},
                                         {"AUDIO", "roomname", "TRIM(UPPER(facility))==\"AUDIO\""}}) {
    SCOPED_TRACE(c.tag);
    dir_->Write(c.tag + ".idx", CompactIdxOf(rooms + ".cdx", c.key, c.for_condition));
    const auto walk = PerlWalk(rooms + ".cdx", rooms + ".dbf", c.tag);
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(testing_support::ReadAll(*OpenTable(rooms + ".dbf", dir_->Path(c.tag + ".idx"))),
              RowsInOrder(rooms + ".dbf", walk));
  }
}

}  // namespace
