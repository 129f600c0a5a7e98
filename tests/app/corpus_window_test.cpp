// Real tables through the window: the page the generate command writes and the
// count the view command shows must agree, record for record.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <memory>

#include "app/tlumtabra.h"
#include "tests/app/test_app.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ReadFile;
using testing_support::RecordingBox;
using testing_support::RecordingShell;
using testing_support::ScratchDir;
using testing_support::ScriptedDialog;
using testing_support::TestApplication;

// Matches the tag together with its CRLF, so a row tag carrying attributes or ending in a bare
// line feed is not counted. The search resumes one character past each hit, and an empty page
// gives 0.
std::size_t CountRows(const std::string& page) {
  std::size_t rows = 0;
  for (std::size_t at = page.find("<tr>\r\n"); at != std::string::npos; at = page.find("<tr>\r\n", at + 1))
    ++rows;
  return rows;
}

TEST(CorpusWindow, PageRowsAgreeWithTheViewedCount) {
  if (CorpusDir().empty()) GTEST_SKIP() << NoCorpus();
  TestApplication();
  const char* tables[] = {
      "dbase/ArielVillalona__FoxProDbConnection/Northwind/customers.dbf",
      "peer-made/db3_memo_cp1251.dbf",
      "peer-made/px_types.db",
      "paradox/teverett__paradoxReader/src/test/resources/examples/CUSTOMER.DB",
  };
  // "Число записей в таблице равно " in Windows-1251.
  const std::string count_text =
      "\xD7\xE8\xF1\xEB\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xF2\xE0\xE1\xEB\xE8\xF6\xE5 "
      "\xF0\xE0\xE2\xED\xEE ";
  // Counts the tables found. With none the test is skipped, but a corpus holding only some of
  // them, say 3 of 4, fails the last check, so a renamed table cannot drop out unnoticed.
  int ran = 0;
  for (const char* name : tables) {
    SCOPED_TRACE(name);
    const std::string table = CorpusDir() + "/" + name;
    if (!std::filesystem::exists(table)) continue;
    ++ran;
    ScratchDir dir;
    ScriptedDialog open({table});
    ScriptedDialog save({dir.Path("page.html")});
    RecordingBox boxes, errors;
    RecordingShell shell;
    TestApplication().SetErrorBox(&errors);
    TLumtabra form;
    form.SetPorts({.open_dialog = &open, .save_dialog = &save, .box = &boxes, .shell = &shell});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The view comes second because it counts the table that the generate click has just opened.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    // Detached before the checks below: a failing ASSERT returns at once, and the recording box is
    // local to this pass.
    TestApplication().SetErrorBox(nullptr);

    ASSERT_TRUE(errors.shown.empty()) << errors.shown[0].text;
    const std::size_t rows = CountRows(ReadFile(dir.Path("page.html")));
    ASSERT_GE(rows, 1u) << "no header row";
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The header is a row too, so 4 rows stand for 3 records. The check for at least one row keeps
    // the unsigned subtraction from wrapping at 0.
    EXPECT_EQ(boxes.shown[0].text, count_text + std::to_string(rows - 1));
    EXPECT_EQ(shell.opened, std::vector<std::string>{dir.Path("page.html")});
  }
  if (ran == 0) GTEST_SKIP() << "none of the tables is in the corpus";
  EXPECT_EQ(ran, static_cast<int>(std::size(tables)));
}

}  // namespace
