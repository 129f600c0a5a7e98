// A page composed on several threads is the page of one: the same bytes for
// any number of threads and any cutting into runs, the same first error, the
// save dialog asked at the same moment, the same room for a held page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/exception.h"
#include "base/worker_pool.h"
#include "page/generate_command.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/default_regional.h"
#include "tests/support/fake_table.h"
#include "tests/support/px_builder.h"
#include "tests/support/recording_stream.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using engine::ColumnKind;
using testing_support::DefaultRegional;
using testing_support::FakeData;
using testing_support::FakeError;
using testing_support::FakeTables;
using testing_support::RecordingStream;
using testing_support::ScratchDir;
using testing_support::ScriptedDialog;

// How one command ended.
struct Outcome {
  std::string page;   // what reached the stream or the saver
  std::string error;  // the message it raised, or ""
  int save_asks = 0;
  bool committed = false;
  std::size_t capacity = 0;  // of the held page's block
  std::vector<std::size_t> chunks;
  bool eof = false;  // the table after the command
};

constexpr std::size_t kChunk = 4096;

// Shapes of runs: every record a run of its own (each run passes its bytes at
// its first record), a few records to a run, and the runs of a large table.
const page::RunShape kShapes[] = {{1, 0}, {300, 0}, {std::size_t{1} << 20, 0}};

class GenerateRunsTest : public ::testing::Test {
 protected:
  Outcome Streamed(const std::string& path, const page::PageThreads& threads,
                   const page::EditTexts& edits = {}) {
    Outcome o;
    table::TTable t{"Table1", tables.Opener()};
    ScriptedDialog open({path});
    ScriptedDialog save({std::string("any")});
    page::GenerateComponents c{t, open, save, regional};
    std::vector<std::string> chunks;
    try {
      page::GenerateStreamed(
          c, edits,
          [&](const std::string&) { return std::make_unique<RecordingStream>(chunks, o.committed); },
          {.chunk_size = kChunk, .threads = threads});
    } catch (const base::Exception& e) {
      o.error = e.message();
    }
    for (const std::string& chunk : chunks) {
      o.page += chunk;
      o.chunks.push_back(chunk.size());
    }
    o.save_asks = save.executions;
    o.eof = t.Active() && t.Eof();
    return o;
  }

  Outcome Held(const std::string& path, const page::PageThreads& threads, const page::EditTexts& edits = {}) {
    Outcome o;
    table::TTable t{"Table1", tables.Opener()};
    ScriptedDialog open({path});
    ScriptedDialog save({std::string("any")});
    page::GenerateComponents c{t, open, save, regional};
    try {
      page::GenerateWith(
          c, edits,
          [&](const page::PageLines& lines, const std::string&) {
            o.page = lines.bytes();
            o.capacity = lines.bytes().capacity();
            o.committed = true;
          },
          threads);
    } catch (const base::Exception& e) {
      o.error = e.message();
    }
    o.save_asks = save.executions;
    o.eof = t.Active() && t.Eof();
    return o;
  }

  // NAME, CITY (empty in some rows, so cells of no text are among them), a
  // BCD column whose value cannot be read in some rows, and an index on NAME
  // giving the rows backwards.
  std::shared_ptr<FakeData> AddTable(const std::string& path, std::size_t rows) {
    auto d = tables.Add(path);
    d->AddColumn("NAME", ColumnKind::kText);
    d->AddColumn("CITY", ColumnKind::kText);
    d->AddColumn("SUM", ColumnKind::kBcd);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < rows; ++i) {
      d->AddTextRow({"name " + std::to_string(i), i % 7 == 0 ? "" : std::string(i % 13, 'c'), ""});
      d->rows.back()[2] = engine::Value::Null();
      if (i % 11 == 5) d->value_errors.emplace(std::pair{i, std::size_t{2}}, FakeError(0x3301, {"bad BCD"}));
      order.insert(order.begin(), i);
    }
    d->AddIndex("BYNAME", "NAME", order);
    d->plain_count = static_cast<int64_t>(rows);
    return d;
  }

  FakeTables tables;
  DefaultRegional regional;
};

TEST_F(GenerateRunsTest, EveryThreadCountAndCuttingGivesTheSamePage) {
  const std::size_t cores = std::max<std::size_t>(base::ProcessorCores(), 2);
  // Besides kShapes, runs of ten records (each estimated at 72 bytes), so that
  // 9, 10 and 11 rows are a run's length and one either side.
  std::vector<page::RunShape> shapes(std::begin(kShapes), std::end(kShapes));
  shapes.push_back({720, 0});
  for (const std::size_t rows : {0, 1, 9, 10, 11, 31, 5000}) {
    const std::string path = "/d/t" + std::to_string(rows) + ".db";
    AddTable(path, rows);
    for (const char* sort : {"", "NAME"}) {
      page::EditTexts edits;
      edits[page::kSortEdit] = sort;
      const Outcome streamed = Streamed(path, {}, edits);
      const Outcome held = Held(path, {}, edits);
      ASSERT_EQ(streamed.error, "");
      ASSERT_EQ(held.page, streamed.page);
      for (const std::size_t threads : {std::size_t{2}, std::size_t{4}, cores}) {
        for (const page::RunShape& shape : shapes) {
          SCOPED_TRACE(std::to_string(rows) + " rows, sort '" + sort + "', " + std::to_string(threads) +
                       " threads, runs of " + std::to_string(shape.run_bytes) + " bytes");
          const Outcome s = Streamed(path, {.most = threads, .shape = shape}, edits);
          EXPECT_EQ(s.error, "");
          EXPECT_TRUE(s.page == streamed.page);
          EXPECT_TRUE(s.committed);
          EXPECT_TRUE(s.eof);
          const Outcome h = Held(path, {.most = threads, .shape = shape}, edits);
          EXPECT_TRUE(h.page == held.page);
          // The room a held page gets from its first records' size.
          if (rows > 256) {
            EXPECT_EQ(h.capacity, held.capacity);
          }
          EXPECT_TRUE(h.eof);
        }
      }
    }
  }
}

// The real readers' walks: dBASE with deleted records, in a tag's order and
// a stand-alone index file's, Paradox along a chain out of file order, plain
// and encrypted, a text table.
TEST_F(GenerateRunsTest, TheReadersPagesAreTheSameOnEveryThreadCount) {
  ScratchDir dir;
  constexpr int kRecords = 3000;
  testing_support::DbfBuilder dbf(0x03, {{"NAME", 'C', 12}, {"QTY", 'N', 8, 2}, {"DAY", 'D', 8}});
  dbf.Language(0x26).TableFlags(0x01);
  std::vector<uint32_t> tag;
  for (int k = 0; k < kRecords; ++k) {
    dbf.Record({"\x8f" + std::to_string(k * 7919 % kRecords), std::to_string(k) + ".25", "19990101"},
               k % 7 == 3);
    tag.push_back(static_cast<uint32_t>((k * 7919) % kRecords + 1));
  }
  dir.Write("t.dbf", dbf.Build());
  const auto mdx = testing_support::BuildMdx({{"NAME", "NAME", tag}}, 62);
  dir.Write("t.mdx", std::string(mdx.begin(), mdx.end()));

  testing_support::px::FileSpec px;
  px.fields = {{0x01, 10, "Name"}, {0x04, 4, "Qty"}};
  for (int k = 0; k < kRecords; ++k) {
    px.records.push_back(testing_support::px::Record(
        {testing_support::px::Alpha("p" + std::to_string(k), 10), testing_support::px::Long(k)}));
  }
  px.records_per_block = 50;
  for (uint16_t b = 60; b >= 1; --b) px.chain.push_back(b);
  const auto db = testing_support::px::Build(px);
  dir.Write("t.db", std::string(db.begin(), db.end()));
  // The same table encrypted: every run deciphers its records apart.
  const auto encrypted = testing_support::px::Encrypted(db, "secret");
  dir.Write("e.db", std::string(encrypted.begin(), encrypted.end()));
  // A smaller dBASE table (a two-level .ntx holds up to 1600 entries) in
  // the order of a stand-alone index file.
  constexpr uint32_t kIndexed = 900;
  testing_support::DbfBuilder small(0x03, {{"NAME", 'C', 8}, {"QTY", 'N', 8, 2}});
  std::vector<uint32_t> ntx_order;
  for (uint32_t k = 0; k < kIndexed; ++k) {
    small.Record({"s" + std::to_string(k), std::to_string(k) + ".5"}, k % 7 == 3);
    ntx_order.push_back(k * 7919 % kIndexed + 1);
  }
  dir.Write("s.dbf", small.Build());
  const auto ntx = testing_support::BuildNtx({"", "NAME", ntx_order});
  dir.Write("s.ntx", std::string(ntx.begin(), ntx.end()));

  std::string txt;
  for (int k = 0; k < kRecords; ++k)
    txt += "\"line " + std::to_string(k) + "\"," + std::to_string(k) + "\r\n";
  dir.Write("t.txt", txt);
  dir.Write("t.sch",
            "FILETYPE = VARYING\r\nCHARSET = ascii\r\nDELIMITER = \"\r\nSEPARATOR = ,\r\n"
            "Field1 = NAME,CHAR,20,00,0\r\nField2 = QTY,LONGINT,10,00,0\r\n");

  const struct {
    const char* table;
    const char* sort;
    const char* password;
    const char* index_file;
  } pages[] = {{"t.dbf", "", nullptr, nullptr}, {"t.dbf", "NAME", nullptr, nullptr},
               {"s.dbf", "", nullptr, "s.ntx"}, {"t.db", "", nullptr, nullptr},
               {"e.db", "", "secret", nullptr}, {"t.txt", "", nullptr, nullptr}};
  for (const auto& p : pages) {
    page::EditTexts edits;
    edits[page::kSortEdit] = p.sort;
    table::TTable t("Table1");
    engine::OpenOptions options =
        p.password ? testing_support::px::WithPassword(p.password) : engine::OpenOptions{};
    if (p.index_file) options.index_file = dir.Path(p.index_file);
    t.SetOpenOptions(options);
    auto page_of = [&](const page::PageThreads& threads) {
      ScriptedDialog open({dir.Path(p.table)});
      ScriptedDialog save({dir.Path("page.html")});
      page::GenerateComponents c{t, open, save, regional};
      page::GenerateStreamed(c, edits, page::OpenPageFile, {.threads = threads});
      return dir.Read("page.html");
    };
    const std::string one = page_of({});
    ASSERT_GT(std::count(one.begin(), one.end(), '\n'), (p.index_file ? kIndexed : kRecords) * 2) << p.table;
    for (const std::size_t threads : {2, 4}) {
      for (const page::RunShape& shape : kShapes) {
        SCOPED_TRACE(std::string(p.table) + " sort '" + p.sort + "'" + (p.index_file ? " by .ntx" : "") +
                     ", " + std::to_string(threads) + " threads, runs of " + std::to_string(shape.run_bytes) +
                     " bytes");
        EXPECT_TRUE(page_of({.most = threads, .shape = shape}) == one);
      }
    }
  }
}

// Runs fail in any order in time; the page fails with the error of the first
// record in the walk's order that could not be read, and writes nothing.
TEST_F(GenerateRunsTest, TheFirstFailingRecordInOrderFailsThePage) {
  auto d = AddTable("/d/t.db", 3000);
  d->record_errors.emplace(1500, FakeError(0x2101, {"the first in order"}));
  d->record_errors.emplace(1520, FakeError(0x2101, {"the first in time"}));
  // The first failing record is slow to come, so a later run fails first.
  d->on_reach = [](std::size_t row) {
    if (row == 1500) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  const page::PageThreads threads{.most = 4, .shape = {300, 0}};
  const Outcome one = Streamed("/d/t.db", {});
  const Outcome streamed = Streamed("/d/t.db", threads);
  const Outcome held = Held("/d/t.db", threads);
  for (const Outcome* o : {&one, &streamed, &held}) {
    EXPECT_EQ(o->error, "the first in order");
    EXPECT_FALSE(o->committed);
    EXPECT_FALSE(o->eof);
  }
  EXPECT_EQ(streamed.save_asks, 1);
  EXPECT_EQ(held.save_asks, 0);
  // The bytes before the failing record went out as the walk's did.
  EXPECT_TRUE(one.page.starts_with(streamed.page) || streamed.page.starts_with(one.page));
}

// A real reader's damaged record far into the table (a text table's line
// too short for its fields): every thread count fails with the walk's
// message for that line, and no page file is left.
TEST_F(GenerateRunsTest, ADamagedRecordOfARealTableFailsThePageAndWritesNothing) {
  ScratchDir dir;
  std::string txt;
  for (int k = 0; k < 3000; ++k)
    txt += k == 2000 ? "short\r\n" : "name" + std::to_string(k % 10) + "    7\r\n";
  dir.Write("t.txt", txt);
  dir.Write("t.sch",
            "FILETYPE = FIXED\r\nCHARSET = ascii\r\nField1 = NAME,CHAR,6,00,0\r\n"
            "Field2 = QTY,LONGINT,4,00,6\r\n");
  std::set<std::string> errors;
  for (const std::size_t threads : {1, 2, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    table::TTable t("Table1");
    ScriptedDialog open({dir.Path("t.txt")});
    ScriptedDialog save({dir.Path("page.html")});
    page::GenerateComponents c{t, open, save, regional};
    try {
      page::GenerateStreamed(c, {}, page::OpenPageFile,
                             {.chunk_size = kChunk, .threads = {.most = threads, .shape = {300, 0}}});
      ADD_FAILURE() << "the page was made";
    } catch (const base::Exception& e) {
      errors.insert(e.message());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("page.html")));
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors.begin()->find("t.txt"), std::string::npos) << *errors.begin();
}

// The save dialog comes with the first chunk, on one thread or several: an
// error before it leaves the dialog unasked, one after it finds it asked; a
// dialog cancelled while workers run ends the command without a page.
TEST_F(GenerateRunsTest, TheSaveDialogIsAskedWhenTheWalkWouldAskIt) {
  std::set<int> asks;
  for (const std::size_t failing_row : {20, 60, 1500}) {
    const std::string path = "/d/fails" + std::to_string(failing_row) + ".db";
    AddTable(path, 3000)->record_errors.emplace(failing_row, FakeError(0x2101, {"bad record"}));
    const Outcome one = Streamed(path, {});
    asks.insert(one.save_asks);
    for (const std::size_t threads : {2, 4}) {
      SCOPED_TRACE("row " + std::to_string(failing_row) + ", " + std::to_string(threads) + " threads");
      const Outcome o = Streamed(path, {.most = threads, .shape = {300, 0}});
      EXPECT_EQ(o.error, "bad record");
      EXPECT_EQ(o.save_asks, one.save_asks);
    }
  }
  EXPECT_EQ(asks, (std::set<int>{0, 1}));

  AddTable("/d/big.db", 20000);
  for (const std::size_t threads : {1, 4}) {
    table::TTable t{"Table1", tables.Opener()};
    ScriptedDialog open({std::string("/d/big.db")});
    ScriptedDialog save({std::nullopt});
    page::GenerateComponents c{t, open, save, regional};
    bool opened = false;
    page::GenerateStreamed(c, {},
                           [&](const std::string&) -> std::unique_ptr<page::PageStream> {
                             opened = true;
                             return nullptr;
                           },
                           {.chunk_size = kChunk, .threads = {.most = threads, .shape = {300, 0}}});
    EXPECT_EQ(save.executions, 1);
    EXPECT_FALSE(opened);
  }
}

// A run ends at the record that takes it past half as much again as its
// bytes, whatever the estimate said: after the first chunk each chunk is one
// run, so no run holds more than that and one record.
TEST_F(GenerateRunsTest, RunsStayWithinTheirBytesAndOneRecord) {
  auto d = tables.Add("/d/wide.db");
  d->AddColumn("TEXT", ColumnKind::kText, 1);
  constexpr std::size_t kWide = 24000;
  for (std::size_t i = 0; i < 400; ++i) d->AddTextRow({std::string(i % 5 == 0 ? kWide : 200, 'w')});
  const page::RunShape shape{64 * 1024, 0};
  const Outcome o = Streamed("/d/wide.db", {.most = 4, .shape = shape});
  ASSERT_EQ(o.error, "");
  EXPECT_EQ(o.page, Streamed("/d/wide.db", {}).page);
  ASSERT_GT(o.chunks.size(), 10u);
  for (std::size_t k = 1; k < o.chunks.size(); ++k)
    EXPECT_LE(o.chunks[k], shape.run_bytes * 3 / 2 + kWide + 64) << k;
}

}  // namespace
