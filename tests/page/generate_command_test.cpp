/*
 * Runs page::Button1Click as a whole against fake tables, scripted dialogs and a scratch folder. A
 * run asks the open dialog for a table, opens it, applies the list in the sort edit, reads the
 * records, then asks the save dialog for a path and writes the page. The fixture owns the
 * components, so state such as the table name, the open table and the saved path lasts from one
 * Run to the next within a test. The tests fix what each stage leaves behind when it is cancelled
 * or fails.
 */
#include "page/generate_command.h"

#include <gtest/gtest.h>

#include "base/error_text.h"
#include "tests/support/fake_table.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using engine::ColumnKind;
using page::EditTexts;
using testing_support::AddNames;
using testing_support::FakeData;
using testing_support::FakeError;
using testing_support::FakeTables;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedDialog;

// Counts its reads so a test can tell that a run fetches the regional settings once.
class CountingRegional : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override {
    ++reads;
    return {};
  }
  mutable int reads = 0;
};

// A view of fixed texts, for the page the command must have written.
class FixedView : public page::TableView {
 public:
  FixedView(std::vector<std::string> names, std::vector<std::vector<std::string>> rows)
      : names_(std::move(names)), rows_(std::move(rows)) {}
  std::vector<std::string> FieldNames() override { return names_; }
  // row_ starts at the largest size_t, so the first call wraps it to 0, which unsigned arithmetic
  // defines. AppendText indexes with row_ unchecked and needs a NextRecord that returned true
  // before it.
  bool NextRecord() override { return ++row_ < rows_.size(); }
  void AppendText(std::size_t field, std::string& out) override { out += rows_[row_][field]; }

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> rows_;
  std::size_t row_ = static_cast<std::size_t>(-1);
};

std::string ExpectedPage(const EditTexts& edits, std::vector<std::string> names,
                         std::vector<std::vector<std::string>> rows) {
  FixedView view(std::move(names), std::move(rows));
  // The expected page is itself built with SettingsFromEdits and ComposePage, so a comparison
  // proves which settings, names, rows and order reached the file and says nothing about the
  // markup.
  return page::ComposePage(page::SettingsFromEdits(edits), view).bytes();
}

const std::vector<std::string> kNames{"NAME", "CITY"};
// The three orders differ from one another: stored b, a, c; by name a, b, c; by city b, c, a. A
// run that took the wrong order cannot pass. The rows must match what AddNames stores.
const std::vector<std::vector<std::string>> kStored{{"b", "x"}, {"a", "z"}, {"c", "y"}};
const std::vector<std::vector<std::string>> kByName{{"a", "z"}, {"b", "x"}, {"c", "y"}};
const std::vector<std::vector<std::string>> kByCity{{"b", "x"}, {"c", "y"}, {"a", "z"}};

class GenerateTest : public ::testing::Test {
 protected:
  // Runs the command and returns the message of what it raised, or "" when none.
  std::string Run(const EditTexts& edits = {}) {
    // Other exception types pass through and fail the test.
    try {
      page::Button1Click(components, edits);
    } catch (const base::Exception& e) {
      return e.message();
    }
    return "";
  }
  std::string Page() const { return dir.Read("page.html"); }

  // Members are built in this order and destroyed in reverse: tables must exist before Table1
  // takes its opener, and components comes last because it refers to the members above it. Tests
  // read results straight from those members after Run.
  ScratchDir dir;
  FakeTables tables;
  table::TTable Table1{"Table1", tables.Opener()};
  ScriptedDialog OpenDialog1;
  ScriptedDialog SaveDialog1;
  CountingRegional regional;
  page::GenerateComponents components{Table1, OpenDialog1, SaveDialog1, regional};
};

EditTexts WithSort(const std::string& list) {
  EditTexts e;
  e[page::kSortEdit] = list;
  return e;
}

TEST_F(GenerateTest, FirstRunWithTheOpenDialogCancelledFailsForWantOfAName) {
  OpenDialog1.Answer(std::nullopt);
  const std::string message = Run();
  EXPECT_EQ(message, "Table1: Missing TableName property");
  // The error box adds the full stop that the message lacks.
  EXPECT_EQ(base::ErrorBoxText(message), "Table1: Missing TableName property.");
  EXPECT_FALSE(Table1.Active());
  EXPECT_EQ(SaveDialog1.executions, 0);
}

TEST_F(GenerateTest, SavesThePageAndALaterCancelledOpenDialogReadsTheSameTableAfresh) {
  auto d = AddNames(tables, "/d/a.db");
  OpenDialog1.Answer("/d/a.db");
  SaveDialog1.Answer(dir.Path("page.html"));
  EditTexts edits;
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i] = "s" + std::to_string(i + 1);
  // The loop filled this one too, and no index would fit such a list.
  edits[page::kSortEdit] = "";
  ASSERT_EQ(Run(edits), "");
  EXPECT_EQ(Page(), ExpectedPage(edits, kNames, kStored));
  EXPECT_TRUE(Table1.Active());
  EXPECT_TRUE(Table1.Eof());
  EXPECT_EQ(SaveDialog1.FileName, dir.Path("page.html"));
  EXPECT_EQ(regional.reads, 1);

  // d still refers to the stored data, so this row reaches the second page just if the table is
  // opened and read again.
  d->AddTextRow({"d", "w"});
  OpenDialog1.Answer(std::nullopt);
  SaveDialog1.Answer(dir.Path("page.html"));  // replaced without a question
  ASSERT_EQ(Run(edits), "");
  auto rows = kStored;
  rows.push_back({"d", "w"});
  EXPECT_EQ(Page(), ExpectedPage(edits, kNames, rows));
  // One opening per run: after a cancelled open dialog the name is kept and the table opened
  // again.
  EXPECT_EQ(tables.opened.size(), 2u);
  EXPECT_EQ(tables.opened.back().first, "/d/a.db");
}

TEST_F(GenerateTest, ATableWithoutRecordsGivesTheHeaderAlone) {
  auto d = tables.Add("/d/empty.dbf");
  d->AddColumn("NAME", ColumnKind::kText);
  OpenDialog1.Answer("/d/empty.dbf");
  SaveDialog1.Answer(dir.Path("page.html"));
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(Page(), ExpectedPage({}, {"NAME"}, {}));
}

TEST_F(GenerateTest, TheSortListOrdersTheRecordsOrStopsBeforeTheSaveDialog) {
  struct Case {
    std::string list;
    std::string error;  // empty when the page is saved
    std::vector<std::vector<std::string>> rows;
  };
  // A list fits when it names the leading fields of an index in full: CITY fits CITY;NAME, CI does
  // not. Case is ignored, and the message quotes the list as written.
  const Case cases[] = {
      {"", "", kStored},
      {"name", "", kByName},
      {"CITY", "", kByCity},  // a prefix of CITY;NAME
      {"CITY;NAME", "", kByCity},
      {"NAME; CITY", "Table1: No index for fields 'NAME; CITY'", {}},
      {"CI", "Table1: No index for fields 'CI'", {}},
      {"ZIP", "Table1: No index for fields 'ZIP'", {}},
  };
  AddNames(tables, "/d/a.db");
  for (const auto& c : cases) {
    // The old content shows afterwards whether a failed run touched the file.
    dir.Write("page.html", "old");
    OpenDialog1.Answer("/d/a.db");
    SaveDialog1.Answer(dir.Path("page.html"));
    const int shown = SaveDialog1.executions;
    const std::string message = Run(WithSort(c.list));
    EXPECT_EQ(message, c.error) << c.list;
    EXPECT_TRUE(Table1.Active()) << c.list;
    if (c.error.empty()) {
      EXPECT_EQ(Page(), ExpectedPage(WithSort(c.list), kNames, c.rows)) << c.list;
    } else {
      // Shown without a full stop, since it ends in an apostrophe.
      EXPECT_EQ(base::ErrorBoxText(message), message);
      EXPECT_EQ(SaveDialog1.executions, shown) << c.list;
      EXPECT_EQ(Page(), "old") << c.list;
      // The refused list is not left in the table, which stays open without one.
      EXPECT_EQ(Table1.IndexFieldNames(), "");
      SaveDialog1 = ScriptedDialog();  // drop the unused answer
    }
  }
}

TEST_F(GenerateTest, DescendingOrExpressionIndexesFitNoList) {
  auto d = tables.Add("/d/desc.db");
  d->AddColumn("NAME", ColumnKind::kText);
  // Both indexes are on NAME, so they are passed over for their flags and not for their fields.
  d->AddIndex("DOWN", "NAME", {}, true);
  d->AddIndex("EXPR", "NAME", {}, false, true);
  OpenDialog1.Answer("/d/desc.db");
  EXPECT_EQ(Run(WithSort("NAME")), "Table1: No index for fields 'NAME'");
  EXPECT_EQ(SaveDialog1.executions, 0);
}

TEST_F(GenerateTest, ASortListNeverCarriesIntoTheNextRun) {
  AddNames(tables, "/d/a.db");
  auto plain = tables.Add("/d/plain.db");
  plain->AddColumn("NAME", ColumnKind::kText);
  plain->AddTextRow({"q"});

  OpenDialog1.Answer("/d/a.db");
  SaveDialog1.Answer(dir.Path("page.html"));
  ASSERT_EQ(Run(WithSort("NAME")), "");
  EXPECT_EQ(Table1.IndexFieldNames(), "NAME");

  // Another table without that index, the list emptied: its default order.
  OpenDialog1.Answer("/d/plain.db");
  SaveDialog1.Answer(dir.Path("page.html"));
  ASSERT_EQ(Run(WithSort("")), "");
  EXPECT_EQ(Page(), ExpectedPage({}, {"NAME"}, {{"q"}}));

  // This run's list fails, with the table open in its default order...
  OpenDialog1.Answer(std::nullopt);
  EXPECT_EQ(Run(WithSort("NAME")), "Table1: No index for fields 'NAME'");
  EXPECT_TRUE(Table1.Active());
  EXPECT_EQ(Table1.IndexFieldNames(), "");

  // ...and the next run, dialog cancelled and list emptied, succeeds.
  OpenDialog1.Answer(std::nullopt);
  SaveDialog1.Answer(dir.Path("page.html"));
  ASSERT_EQ(Run(WithSort("")), "");
  EXPECT_EQ(Page(), ExpectedPage({}, {"NAME"}, {{"q"}}));
}

TEST_F(GenerateTest, ACancelledSaveDialogWritesNothingAndKeepsThePathSavedBefore) {
  AddNames(tables, "/d/a.db");
  OpenDialog1.Answer("/d/a.db");
  SaveDialog1.Answer(dir.Path("page.html"));
  ASSERT_EQ(Run(), "");
  const std::string saved = Page();

  OpenDialog1.Answer(std::nullopt);
  SaveDialog1.Answer(std::nullopt);
  // A cancelled save is no error, and it comes after the table was opened and read with the new
  // list, which the checks below see.
  ASSERT_EQ(Run(WithSort("NAME")), "");
  EXPECT_EQ(Page(), saved);
  EXPECT_EQ(SaveDialog1.FileName, dir.Path("page.html"));
  EXPECT_TRUE(Table1.Active());
  EXPECT_TRUE(Table1.Eof());
  EXPECT_EQ(Table1.IndexFieldNames(), "NAME");
}

TEST_F(GenerateTest, AFailedSaveKeepsTheConfirmedPathAndTheTableOpen) {
  AddNames(tables, "/d/a.db");
  OpenDialog1.Answer("/d/a.db");
  const std::string path = dir.Path("no-such-folder/page.html");
  SaveDialog1.Answer(path);
  // rfind with position 0 looks at the start alone, so whatever follows the path in the message
  // may vary.
  EXPECT_EQ(Run().rfind("Cannot create file \"" + path + "\"", 0), 0u);
  EXPECT_EQ(SaveDialog1.FileName, path);
  EXPECT_TRUE(Table1.Active());
  EXPECT_TRUE(Table1.Eof());
}

TEST_F(GenerateTest, AnUnreadableBcdShowsOverflowWhileOtherReadErrorsEndTheRun) {
  auto d = tables.Add("/d/bcd.db");
  d->AddColumn("N", ColumnKind::kText);
  d->AddColumn("AMOUNT", ColumnKind::kBcd, 17);
  d->rows.push_back({d->Text("one"), engine::Value::Null()});
  d->rows.push_back({d->Text("two"), engine::Value::Null()});
  // The key is record, then field: this makes AMOUNT of the first record fail.
  d->value_errors.emplace(std::pair<std::size_t, std::size_t>{0, 1},
                          FakeError(0x2302, {"Corrupt file - other than header."}));
  OpenDialog1.Answer("/d/bcd.db");
  SaveDialog1.Answer(dir.Path("page.html"));
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(Page(), ExpectedPage({}, {"N", "AMOUNT"}, {{"one", "BCD overflow"}, {"two", ""}}));

  d->value_errors.emplace(std::pair<std::size_t, std::size_t>{1, 0},
                          FakeError(0x2302, {"Corrupt file - other than header."}));
  OpenDialog1.Answer(std::nullopt);
  SaveDialog1.Answer(dir.Path("other.html"));
  EXPECT_EQ(Run(), "Corrupt file - other than header.");
  EXPECT_TRUE(Table1.Active());
  // The count is still the one from the first run: the whole table is read before the save dialog
  // appears, so a read error leaves no half-written file.
  EXPECT_EQ(SaveDialog1.executions, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("other.html")));
}

TEST_F(GenerateTest, AnUnreadableFirstRecordEndsTheRunWithTheTableOpenOnTheNewList) {
  auto d = AddNames(tables, "/d/a.db");
  // The key counts records as stored, from 0, so 1 is the record with NAME a.
  d->record_errors.emplace(1, FakeError(0x2302, {"Corrupt file - other than header."}));  // first by NAME
  OpenDialog1.Answer("/d/a.db");
  SaveDialog1.Answer(dir.Path("page.html"));
  EXPECT_EQ(Run(WithSort("NAME")), "Corrupt file - other than header.");
  EXPECT_TRUE(Table1.Active());
  EXPECT_EQ(Table1.IndexFieldNames(), "NAME");
  EXPECT_EQ(SaveDialog1.executions, 0);
}

TEST_F(GenerateTest, ARefusedTableStopsTheRunWithTheEnginesReport) {
  OpenDialog1.Answer("/d/none.db");
  EXPECT_EQ(Run(), "Table does not exist.\r\nTable: /d/none.db");
  EXPECT_FALSE(Table1.Active());
  // The refused name stays in TableName although the table is closed.
  EXPECT_EQ(Table1.TableName(), "/d/none.db");
  EXPECT_EQ(SaveDialog1.executions, 0);
}

TEST(SettingsFromEdits, TakesEachSettingFromItsEdit) {
  EditTexts e;
  // The number is the index plus one, so a setting taken from the wrong edit shows: index 14 must
  // give LE15 to TextColor. LE14 has no case below.
  for (std::size_t i = 0; i < e.size(); ++i) e[i] = "LE" + std::to_string(i + 1);
  const page::PageSettings s = page::SettingsFromEdits(e);
  const std::pair<std::string, std::string> cases[] = {
      {s.Keywords, "LE1"},        {s.PageTitle, "LE2"},   {s.TableHeading, "LE3"},
      {s.TableBackground, "LE4"}, {s.PageColor, "LE5"},   {s.BorderSize, "LE6"},
      {s.BorderColor, "LE7"},     {s.TableAlign, "LE8"},  {s.CellPadding, "LE9"},
      {s.CellSpacing, "LE10"},    {s.TableWidth, "LE11"}, {s.Author, "LE12"},
      {s.PageBackground, "LE13"}, {s.TextColor, "LE15"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

}  // namespace
