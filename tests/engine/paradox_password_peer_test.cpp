// Encrypted tables made by a real writer: pxlib writes each table and
// scrambles a copy with its own routines and a known password
// (px_password_peer.c, built and run here); our reading of every copy, given
// the password, must equal pxlib's reading of it, cell for cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/command_output.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace px = testing_support::px;
using engine::EngineError;

namespace {

// Its standard output, its errors dropped; nullopt when it failed.
std::optional<std::string> Output(const std::string& command) {
  return testing_support::SucceededOutput(command + " 2>/dev/null");
}

const std::string kSource = LUMTABRA_SOURCE_DIR;

std::vector<std::vector<std::string>> Split(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

// A value as the peer prints it.
std::string Cell(const engine::Value& v) {
  using engine::ValueType;
  char buf[64];
  switch (v.type) {
    case ValueType::kNull: return "null";
    case ValueType::kText: return std::string(v.text);
    case ValueType::kInteger: return std::to_string(v.integer);
    case ValueType::kFloat: std::snprintf(buf, sizeof buf, "%.17g", v.real); return buf;
    case ValueType::kLogical: return v.logical ? "T" : "F";
    case ValueType::kDate:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.date.year, v.date.month, v.date.day);
      return buf;
    case ValueType::kTime: return std::to_string(v.milliseconds);
    case ValueType::kTimestamp:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %u", v.date.year, v.date.month, v.date.day,
                    v.milliseconds);
      return buf;
    case ValueType::kDecimal: {
      std::string whole, fraction;
      for (int i = 0; i < v.decimal.count; ++i) {
        const char digit = static_cast<char>('0' + v.decimal.digits[i]);
        if (i < v.decimal.count - v.decimal.scale) {
          if (!whole.empty() || digit != '0') whole += digit;
        } else {
          fraction += digit;
        }
      }
      return (v.decimal.negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." + fraction;
    }
    case ValueType::kData: return "data";
  }
  return "?";
}

std::vector<std::vector<std::string>> OurReading(const std::string& path,
                                                 const engine::OpenOptions& options) {
  auto table = engine::Engine().Open(path, engine::TableKind::kParadox, options).source;
  std::vector<std::vector<std::string>> rows;
  auto cursor = table->OpenCursor(std::nullopt);
  while (cursor->Next()) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < table->columns().size(); ++c) row.push_back(Cell(cursor->Get(c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The tables are written once for all the tests here.
class ParadoxPasswordPeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::ScratchDir;
    const std::string peer = dir_->Path("peer");
    built_ = Output("pkg-config --exists pxlib") &&
             Output("cc -O1 -o " + peer + " " + kSource + "/tests/engine/px_password_peer.c" +
                    " $(pkg-config --cflags --libs pxlib) -lm");
    // Without address randomisation pxlib's files come out the same each time.
    const std::string write = peer + " write " + dir_->Path("t");
    written_ = built_ && (Output("setarch $(uname -m) -R " + write) || Output(write));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!built_) GTEST_SKIP() << "pxlib or a C compiler is not installed";
    ASSERT_TRUE(written_) << "pxlib could not write the tables";
  }

  static std::string Path(const std::string& name) { return dir_->Path("t/" + name); }

  // pxlib's reading, through its primary index when the table has one.
  static std::vector<std::vector<std::string>> PeerReading(const std::string& name, bool primary) {
    const std::string mb = Path(name + ".mb");
    std::string command = dir_->Path("peer") + " dump " + Path(name + ".db") + " '" +
                          (std::filesystem::exists(mb) ? mb : "") + "'";
    if (primary) command += " " + Path(name + ".px");
    const auto out = Output(command);
    EXPECT_TRUE(out) << command;
    return Split(out.value_or(""));
  }

  static inline testing_support::ScratchDir* dir_ = nullptr;
  static inline bool built_ = false;
  static inline bool written_ = false;
};

TEST_F(ParadoxPasswordPeer, EveryTableReadsAsPxlibReadsIt) {
  struct Case {
    const char* name;
    std::string password;
    bool primary;
    std::size_t records;
  };
  const std::vector<Case> cases = {
      {"types", "Geheim-7", true, 5},                       // every type, blobs of every size, a .px
      {"many", "a much longer pass phrase", false, 10600},  // 272 blocks: block numbers wrap
      {"cyrillic", "\xAF\xA0\xE0\xAE\xAB\xEC", true, 3},    // cp866 names, memos, password
      {"level5", "Five", true, 4},                          // a 5.0 header, a composite key
      {"empty", "Empty", true, 0},                          // no block to read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto peer = PeerReading(c.name, c.primary);
    EXPECT_EQ(peer.size(), c.records);
    EXPECT_EQ(OurReading(Path(std::string(c.name) + ".db"), px::WithPassword(c.password)), peer);
    EXPECT_EQ(OurReading(Path(std::string("plain/") + c.name + ".db"), {}), peer);
  }
}

TEST_F(ParadoxPasswordPeer, AWrongPasswordFailsForEveryTable) {
  for (const char* name : {"types", "many", "cyrillic", "level5", "empty", "own"}) {
    try {
      OurReading(Path(std::string(name) + ".db"), px::WithPassword("Geheim-8"));
      ADD_FAILURE() << name << " opened";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.status(), engine::status::kInvalidPassword) << name;
      EXPECT_EQ(e.texts().front(), "Invalid password given.") << name;
    }
  }
}

// pxlib's own encrypting writer leaves the .mb plain, which its reader then
// scrambles and cannot read, and it writes every blob of a shared .mb block
// with a locator that leads nowhere. We read what is there: the records as
// pxlib does, the blobs in blocks of their own and in the record's leader.
TEST_F(ParadoxPasswordPeer, PxlibsOwnEncryptedTableReadsAsItWasWritten) {
  const auto ours = OurReading(Path("own.db"), px::WithPassword("Geheim-7"));
  const auto pxlib = PeerReading("own", false);
  const auto plain = PeerReading("types", false);
  ASSERT_EQ(ours.size(), 5u);
  ASSERT_EQ(pxlib.size(), 5u);
  constexpr std::size_t kFirstBlob = 11;  // Note, Data, Styled
  // The blobs that hold data: one in its leader (row 0's "ok"), those in
  // blocks of their own (row 3's, over 2048 bytes); the shared block's lead
  // nowhere.
  const std::vector<std::vector<std::string>> blobs = {{"null", "null", "data"},
                                                       {"null", "null", "null"},
                                                       {"null", "null", "null"},
                                                       {"data", "data", "data"},
                                                       {"null", "null", "null"}};
  for (std::size_t r = 0; r < ours.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_EQ(ours[r].size(), plain[r].size());
    for (std::size_t c = 0; c < ours[r].size(); ++c) {
      if (c < kFirstBlob || c > kFirstBlob + 2) {
        EXPECT_EQ(ours[r][c], pxlib[r][c]) << "column " << c;
        EXPECT_EQ(ours[r][c], plain[r][c]) << "column " << c;
      } else {
        EXPECT_EQ(ours[r][c], blobs[r][c - kFirstBlob]) << "column " << c;
      }
    }
  }
}

}  // namespace
