// The generate and view commands driven through the window, on real table files,
// with scripted dialogs and recorded boxes in place of the user.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "app/tlumtabra.h"
#include "tests/app/test_app.h"
#include "tests/support/blank_table.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/memory_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::DbfBuilder;
using testing_support::ReadFile;
using testing_support::RecordingBox;
using testing_support::RecordingShell;
using testing_support::ScratchDir;
using testing_support::ScriptedDialog;
using testing_support::TestApplication;

// "Число записей в таблице равно " and "Количество записей" in Windows-1251.
const std::string kCountText =
    "\xD7\xE8\xF1\xEB\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xF2\xE0\xE1\xEB\xE8\xF6\xE5 "
    "\xF0\xE0\xE2\xED\xEE ";
const std::string kCountCaption = "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9";
const std::string kClosed = "Table1: Cannot perform this operation on a closed dataset.";

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication().SetErrorBox(&errors_);
    form_ = std::make_unique<TLumtabra>();
    form_->SetPorts({.open_dialog = &open_, .save_dialog = &save_, .box = &boxes_, .shell = &shell_});
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    table_ = dir_.Path("names.dbf");
    dir_.Write("names.dbf", DbfBuilder(0x03, {{"NAME", 'C', 10}}).Record({"Alpha"}).Record({"Beta"}).Build());
  }
  void TearDown() override {
    form_.reset();
    TestApplication().SetErrorBox(nullptr);
  }

  // Presses a button as the user does, so a failure goes through the error display.
  void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : errors_.shown) texts.push_back(box.text);
    return texts;
  }

  ScratchDir dir_;
  std::string table_;
  ScriptedDialog open_;
  ScriptedDialog save_;
  RecordingBox boxes_;
  RecordingBox errors_;
  RecordingShell shell_;
  std::unique_ptr<TLumtabra> form_;
};

TEST_F(CommandsTest, ViewRightAfterStartShowsTheClosedTableError) {
  form_->LE2->setText("kept");
  Press(form_->Button2);
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{kClosed});
  EXPECT_EQ(errors_.shown[0].caption, "Lumtabra");
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_EQ(form_->LE2->text(), "kept");
}

TEST_F(CommandsTest, GenerateThenViewCountsAndOpensTheSavedPage) {
  const std::string page = dir_.Path("names.html");
  // The title as typed: Cyrillic passes in Windows-1251, a sign it lacks becomes "?".
  form_->LE2->setText("Отчёт ✓");
  form_->LE3->setText("Имена");
  open_.Answer(table_);
  save_.Answer(page);
  Press(form_->Button1);
  ASSERT_TRUE(errors_.shown.empty()) << errors_.shown[0].text;
  const std::string bytes = ReadFile(page);
  EXPECT_NE(bytes.find("<title>\xCE\xF2\xF7\xB8\xF2 ?</title>"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\xC8\xEC\xE5\xED\xE0"), std::string::npos);
  EXPECT_NE(bytes.find("Alpha"), std::string::npos);
  EXPECT_NE(bytes.find("Beta"), std::string::npos);

  form_->Button3->click();  // clearing the edits changes nothing the view shows
  Press(form_->Button2);
  Press(form_->Button2);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].text, kCountText + "2");
  EXPECT_EQ(boxes_.shown[0].caption, kCountCaption);
  EXPECT_EQ(boxes_.shown[0].icon, ports::MessageIcon::kNone);
  EXPECT_EQ(shell_.opened, (std::vector<std::string>{page, page}));
}

TEST_F(CommandsTest, ACancelledSaveLeavesThePreviousPageToView) {
  open_.Answer(table_);
  save_.Answer(std::nullopt);
  Press(form_->Button1);
  ASSERT_TRUE(errors_.shown.empty());
  Press(form_->Button2);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, kCountText + "2");
  EXPECT_EQ(shell_.opened, std::vector<std::string>{""});  // no page saved yet
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("names.html")));
}

TEST_F(CommandsTest, FailedGenerateShowsItsErrorAndKeepsTheEdits) {
  const auto edits = form_->Edits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(QString("v%1").arg(i));

  open_.Answer(std::nullopt);  // nothing chosen since start-up
  Press(form_->Button1);
  open_.Answer(dir_.Path("missing.dbf"));
  Press(form_->Button1);
  Press(form_->Button2);  // the table stayed closed

  const auto texts = ErrorTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Table1: Missing TableName property.");
  EXPECT_EQ(texts[1].rfind("Table does not exist.", 0), 0u) << texts[1];
  EXPECT_EQ(texts[2], kClosed);
  for (std::size_t i = 0; i < edits.size(); ++i) EXPECT_EQ(edits[i]->text(), QString("v%1").arg(i));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(form_->isEnabled());
  EXPECT_TRUE(shell_.opened.empty());
}

// The save dialog accepts any path, the table's own too: the page then fails
// with the creation error and the table is as it was.
TEST_F(CommandsTest, APageOverItsOwnTableIsRefused) {
  const std::string before = ReadFile(table_);
  open_.Answer(table_);
  save_.Answer(dir_.Path("sub/../names.dbf"));
  std::filesystem::create_directory(dir_.path() / "sub");
  Press(form_->Button1);
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"Cannot create file \"" + table_ +
                                                   "\". The file belongs to the table being read."});
  EXPECT_EQ(ReadFile(table_), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);  // the table and sub/
}

// The window holds the page whole: one too large for the memory it may have
// gives an error box, and the window goes on. In a process of its own, which
// the limit ends with.
TEST_F(CommandsTest, APageTooLargeToHoldShowsAnErrorBox) {
  if (testing_support::kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory needs no limit";
  // Gigabytes of page from a sparse table of two thousand fields.
  testing_support::WriteBlankDbf(dir_.Path("wide.dbf"), 2000, 20000);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        open_.Answer(dir_.Path("wide.dbf"));
        save_.Answer(dir_.Path("wide.html"));
        if (!testing_support::LimitMemoryTo(std::size_t{256} << 20)) std::_Exit(2);
        Press(form_->Button1);
        std::_Exit(ErrorTexts() == std::vector<std::string>{"Out of memory."} && form_->isEnabled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
