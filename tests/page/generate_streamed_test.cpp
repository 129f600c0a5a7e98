#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exception.h"
#include "page/generate_command.h"
#include "tests/support/default_regional.h"
#include "tests/support/fake_table.h"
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

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr std::size_t kChunk = 4096;  // a page of many chunks from a small table

class GenerateStreamedTest : public ::testing::Test {
 protected:
  // NAME, CITY and `rows` records, stored in reverse name order, with an index on NAME.
  std::shared_ptr<FakeData> AddTable(const std::string& path, int rows) {
    auto d = tables.Add(path);
    d->AddColumn("NAME", ColumnKind::kText);
    d->AddColumn("CITY", ColumnKind::kText);
    std::vector<std::size_t> order;
    for (int i = 0; i < rows; ++i) {
      d->AddTextRow({"name " + std::to_string(100000 - i), i % 7 == 0 ? "" : "city " + std::to_string(i)});
      order.insert(order.begin(), static_cast<std::size_t>(i));
    }
    d->AddIndex("BYNAME", "NAME", order);
    return d;
  }

  // The page the window's road holds and saves.
  std::string HeldPage(const std::string& table, const page::EditTexts& edits) {
    ScratchDir out;
    table::TTable t{"Table1", tables.Opener()};
    ScriptedDialog open({table});
    ScriptedDialog save({out.Path("held.html")});
    page::GenerateComponents c{t, open, save, regional};
    page::Button1Click(c, edits);
    return out.Read("held.html");
  }

  // Runs the streamed road to `path`; the message of what it raised, or "".
  std::string Stream(const std::string& table, std::optional<std::string> path,
                     const page::EditTexts& edits = {},
                     const page::PageStreamOpener& open = page::OpenPageFile) {
    OpenDialog1.Answer(table);
    SaveDialog1.Answer(std::move(path));
    try {
      page::GenerateStreamed(components, edits, open, {.chunk_size = kChunk});
    } catch (const base::Exception& e) {
      return e.message();
    }
    return "";
  }

  ScratchDir dir;
  FakeTables tables;
  DefaultRegional regional;
  table::TTable Table1{"Table1", tables.Opener()};
  ScriptedDialog OpenDialog1;
  ScriptedDialog SaveDialog1;
  page::GenerateComponents components{Table1, OpenDialog1, SaveDialog1, regional};
};

TEST_F(GenerateStreamedTest, StreamedPageIsTheHeldPageByteForByte) {
  AddTable("/d/t.db", 2000);
  page::EditTexts edits;
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i] = std::string(i + 1, static_cast<char>('a' + i));
  for (const std::string sort : {"", "NAME"}) {
    SCOPED_TRACE("sort '" + sort + "'");
    edits[page::kSortEdit] = sort;
    const std::string held = HeldPage("/d/t.db", edits);
    ASSERT_GT(held.size(), 20 * kChunk);

    dir.Write("page.html", "former page");
    ASSERT_EQ(Stream("/d/t.db", dir.Path("page.html"), edits), "");
    EXPECT_EQ(dir.Read("page.html"), held);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});

    // Every chunk ends a line and none grows far past the chunk size.
    std::vector<std::string> chunks;
    bool committed = false;
    ASSERT_EQ(Stream("/d/t.db", "any", edits,
                     [&](const std::string& path) {
                       EXPECT_EQ(path, "any");
                       return std::make_unique<RecordingStream>(chunks, committed, -1);
                     }),
              "");
    EXPECT_TRUE(committed);
    ASSERT_GT(chunks.size(), 20u);
    std::string joined;
    for (const auto& c : chunks) {
      EXPECT_TRUE(c.ends_with("\r\n"));
      EXPECT_LT(c.size(), kChunk + 256);
      joined += c;
    }
    EXPECT_EQ(joined, held);
  }
}

// A read error or a failed write after the first chunks have gone out: the
// error passes through and the former page is there, whole, with no new file.
TEST_F(GenerateStreamedTest, AFailurePartWayLeavesTheFormerPage) {
  auto d = AddTable("/d/t.db", 2000);
  d->record_errors.emplace(1500, FakeError(0x2101, {"Corrupt table/index header."}));
  const std::string former = "former page\r\n";

  dir.Write("page.html", former);
  EXPECT_EQ(Stream("/d/t.db", dir.Path("page.html")), "Corrupt table/index header.");
  EXPECT_EQ(dir.Read("page.html"), former);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});

  AddTable("/d/good.db", 2000);
  std::vector<std::string> chunks;
  bool committed = false;
  EXPECT_EQ(
      Stream("/d/good.db", "any", {},
             [&](const std::string&) { return std::make_unique<RecordingStream>(chunks, committed, 3); }),
      "Stream write error");
  EXPECT_EQ(chunks.size(), 3u);
  EXPECT_FALSE(committed);
}

// The save dialog is asked once the first chunk is ready, so a page smaller
// than a chunk meets its errors as the held road does: the table's first.
TEST_F(GenerateStreamedTest, SaveDialogComesAfterTheTableAsInTheHeldRoad) {
  auto small = AddTable("/d/small.db", 3);
  small->record_errors.emplace(2, FakeError(0x2101, {"Corrupt table/index header."}));
  EXPECT_EQ(Stream("/d/small.db", dir.Path("no/such/folder/page.html")), "Corrupt table/index header.");
  EXPECT_EQ(SaveDialog1.executions, 0);
  SaveDialog1 = ScriptedDialog();  // drop the answer never asked for

  AddTable("/d/t.db", 3);
  const std::string created = Stream("/d/t.db", dir.Path("no/such/folder/page.html"));
  EXPECT_TRUE(created.starts_with("Cannot create file \"")) << created;
  EXPECT_EQ(SaveDialog1.executions, 1);

  // Cancelled, with the page part way: no page, no message.
  AddTable("/d/big.db", 2000);
  EXPECT_EQ(Stream("/d/big.db", std::nullopt), "");
  EXPECT_EQ(SaveDialog1.executions, 2);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{});
}

// Counts the orders fetched from a table, to see that an index order, maybe a
// sort of the whole table, is fetched once per page.
class CountingSource : public engine::TableSource {
 public:
  CountingSource(std::unique_ptr<engine::TableSource> inner, int& fetches)
      : inner_(std::move(inner)), fetches_(fetches) {}
  const std::vector<engine::Column>& columns() const override { return inner_->columns(); }
  const std::vector<engine::IndexDescription>& indexes() const override { return inner_->indexes(); }
  std::unique_ptr<engine::Cursor> OpenCursor(std::optional<std::size_t> index) override {
    if (index) ++fetches_;
    return inner_->OpenCursor(index);
  }
  std::optional<int64_t> exact_count() override { return inner_->exact_count(); }
  std::optional<int64_t> plain_count() override { return inner_->plain_count(); }

 private:
  std::unique_ptr<engine::TableSource> inner_;
  int& fetches_;
};

TEST_F(GenerateStreamedTest, BothRoadsFetchTheIndexOrderOnce) {
  AddTable("/d/t.db", 5);
  int fetches = 0;
  const table::TableOpener inner = tables.Opener();
  table::TTable counted{"Table1", [&](const std::string& path, engine::TableKind kind) {
                          engine::OpenedTable opened = inner(path, kind);
                          opened.source = std::make_unique<CountingSource>(std::move(opened.source), fetches);
                          return opened;
                        }};
  page::GenerateComponents c{counted, OpenDialog1, SaveDialog1, regional};
  page::EditTexts edits;
  edits[page::kSortEdit] = "NAME";

  OpenDialog1.Answer("/d/t.db");
  SaveDialog1.Answer(dir.Path("held.html"));
  page::Button1Click(c, edits);
  EXPECT_EQ(fetches, 1);

  OpenDialog1.Answer("/d/t.db");
  SaveDialog1.Answer(dir.Path("streamed.html"));
  page::GenerateStreamed(c, edits, page::OpenPageFile);
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(dir.Read("streamed.html"), dir.Read("held.html"));
  EXPECT_NE(dir.Read("held.html").find("<td>name 99996</td>\r\n<td>city 4</td>"), std::string::npos);
}

}  // namespace
