#include "view/view_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_table.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::FakeTables;
using testing_support::ScriptedDialog;

// "Число записей в таблице равно " and "Количество записей" in Windows-1251.
const std::string kCountText =
    "\xD7\xE8\xF1\xEB\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xF2\xE0\xE1\xEB\xE8\xF6\xE5 "
    "\xF0\xE0\xE2\xED\xEE ";
const std::string kCountCaption = "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9";

// The box and the opener write into one log, so the order of the two shows.
struct Log {
  std::vector<std::string> events;
};

class LoggingBox : public ports::MessageBox {
 public:
  explicit LoggingBox(Log& log) : log_(log) {}
  void Show(const std::string& text, const std::string& caption, ports::MessageIcon icon) override {
    log_.events.push_back("box:" + text + "|" + caption +
                          (icon == ports::MessageIcon::kNone ? "|none" : "|icon"));
  }

 private:
  Log& log_;
};

class LoggingShell : public ports::ShellOpen {
 public:
  explicit LoggingShell(Log& log) : log_(log) {}
  void Open(const std::string& path) override { log_.events.push_back("open:" + path); }

 private:
  Log& log_;
};

class ViewTest : public ::testing::Test {
 protected:
  // Opens "/t.dbf" on a fake table with the given counts.
  void OpenTable(std::optional<int64_t> exact, std::optional<int64_t> plain) {
    auto data = tables_.Add("/t.dbf");
    data->AddColumn("NAME", engine::ColumnKind::kText);
    data->exact_count = exact;
    data->plain_count = plain;
    table_.SetTableName("/t.dbf");
    table_.Open();
  }

  // Runs the command; returns what it raised, or "" when nothing.
  std::string Run() {
    view::ViewComponents components{table_, save_, box_, shell_};
    try {
      view::Button2Click(components);
    } catch (const base::Exception& e) {
      return e.message();
    }
    return "";
  }

  FakeTables tables_;
  table::TTable table_{"Table1", tables_.Opener()};
  ScriptedDialog save_;
  Log log_;
  LoggingBox box_{log_};
  LoggingShell shell_{log_};
};

TEST_F(ViewTest, ClosedTableRaisesBeforeAnyBoxOrOpening) {
  save_.FileName = "/pages/p.html";
  EXPECT_EQ(Run(), "Table1: Cannot perform this operation on a closed dataset");
  EXPECT_TRUE(log_.events.empty());
  EXPECT_FALSE(table_.Active());
}

TEST_F(ViewTest, ShowsTheCountThenOpensTheSavedPage) {
  struct Case {
    std::optional<int64_t> exact, plain;
    std::string shown;
  };
  const Case cases[] = {
      {3, 7, "3"},                         // the exact count wins over the plain one
      {std::nullopt, 5, "5"},              // else the plain count
      {0, std::nullopt, "0"},              // an empty table
      {std::nullopt, std::nullopt, "-1"},  // the engine cannot count: no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    log_.events.clear();
    table_.Close();
    OpenTable(c.exact, c.plain);
    save_.FileName = "/pages/p.html";
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(log_.events,
              (std::vector<std::string>{"box:" + kCountText + c.shown + "|" + kCountCaption + "|none",
                                        "open:/pages/p.html"}));
  }
}

TEST_F(ViewTest, NoSavedPageHandsOverAnEmptyPathAndRepeatsAlike) {
  OpenTable(2, std::nullopt);
  ASSERT_EQ(Run(), "");
  ASSERT_EQ(Run(), "");
  const std::string box = "box:" + kCountText + "2|" + kCountCaption + "|none";
  EXPECT_EQ(log_.events, (std::vector<std::string>{box, "open:", box, "open:"}));
}

// The path is read after the box is closed, so a path changed while the box is
// up is the one handed over.
TEST_F(ViewTest, ReadsThePathOnlyAfterTheBoxCloses) {
  class ChangingBox : public ports::MessageBox {
   public:
    explicit ChangingBox(ScriptedDialog& save) : save_(save) {}
    void Show(const std::string&, const std::string&, ports::MessageIcon) override {
      save_.FileName = "/late.html";
    }
    ScriptedDialog& save_;
  } changing{save_};
  OpenTable(1, std::nullopt);
  save_.FileName = "/early.html";
  view::ViewComponents components{table_, save_, changing, shell_};
  view::Button2Click(components);
  EXPECT_EQ(log_.events, (std::vector<std::string>{"open:/late.html"}));
}

}  // namespace
