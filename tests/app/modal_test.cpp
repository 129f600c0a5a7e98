// The window with its own Qt dialogs, boxes and opener: each modal dialog is
// answered from a timer as a user would answer it, and ShellExec starts a
// stand-in xdg-open placed first on PATH.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/tlumtabra.h"
#include "tests/app/test_app.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::DbfBuilder;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::TestApplication;

// Calls `answer` with the next modal widget of type T once it is up.
template <typename T>
void WhenModal(std::function<void(T&)> answer) {
  // Arm this before the click that opens the dialog: the dialog's own event loop blocks the test,
  // and only a timer running inside that loop can answer it. The timer has no parent and frees
  // itself once it has found its widget; until a modal of type T comes up, it goes on polling
  // every 10 ms.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before answering, because the answer may run events itself and a live timer could
      // then answer twice. The deferred deletion leaves this lambda and its captured `answer`
      // alive for the call below.
      poll->stop();
      poll->deleteLater();
      answer(*modal);
    }
  });
  poll->start();
}

// Types a name into the file dialog and presses Enter.
void TypeAndConfirm(QFileDialog& dialog, const std::string& path) {
  dialog.findChild<QListView*>("listView")->clearSelection();
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  name->setFocus();
  name->setText(QString::fromStdString(path));
  QTest::keyClick(name, Qt::Key_Return);
}

// The defaults are values the tests do not expect: neither test looks for a Question icon, and
// `blocks_window` starts false, so a box that never came up fails the checks.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::Question;
  bool blocks_window = false;
};

// Notes what the box shows and closes it with its OK button.
std::function<void(QMessageBox&)> NoteAndClose(SeenBox& seen, QWidget* window) {
  // `seen` is held by reference and must outlive the box. All is noted before the click, since the
  // click closes the box; the box must have an OK button, as the pointer is used unchecked.
  return [&seen, window](QMessageBox& box) {
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    seen.blocks_window = QApplication::activeModalWidget() == &box && box.isModal() && window->isVisible();
    box.button(QMessageBox::Ok)->click();
  };
}

class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    record_ = dir_.Path("opened");
    dir_.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_ + "'\n");
    std::filesystem::permissions(dir_.Path("xdg-open"), std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    // The scratch folder goes in front, so this xdg-open is found before an installed one, while
    // the shell tools it needs are still found behind it.
    setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
    dir_.Write(
        "t.dbf",
        DbfBuilder(0x03, {{"NAME", 'C', 8}}).Record({"one"}).Record({"two"}).Record({"three"}).Build());

    form_ = std::make_unique<TLumtabra>();
    form_->show();
    // The tests check where the focus stands, and Qt reports a focus widget only while a window of
    // the application is active.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  void TearDown() override {
    form_.reset();
    setenv("PATH", old_path_.c_str(), 1);
  }

  // What the stand-in opener was given, once it has written it.
  std::string Opened() const {
    // The opener runs as a process of its own, so its record may come late. The wait ends at the
    // first content or after 250 rounds of 20 ms, five seconds in all, and then yields an empty
    // string.
    for (int i = 0; i < 250 && ReadFile(record_).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ReadFile(record_);
  }

  ScratchDir dir_;
  std::string record_;
  std::string old_path_;
  std::unique_ptr<TLumtabra> form_;
};

TEST_F(ModalTest, GenerateAndViewThroughTheRealDialogsBoxAndOpener) {
  WhenModal<QFileDialog>([&](QFileDialog& open) {
    TypeAndConfirm(open, dir_.Path("t.dbf"));
    // Armed only after the open dialog is confirmed. Both are QFileDialogs, so a poll started
    // earlier could take the open dialog for the save dialog.
    WhenModal<QFileDialog>([&](QFileDialog& save) { TypeAndConfirm(save, dir_.Path("page")); });
  });
  // Returns only when both dialogs have been answered, so the page can be checked straight away.
  // "three" is the last record of the table, which shows that the rows were written to the end.
  form_->Button1->click();
  const std::string page = dir_.Path("page.html");
  ASSERT_TRUE(std::filesystem::exists(page)) << "the default suffix is added to a bare name";
  EXPECT_NE(ReadFile(page).find("three"), std::string::npos);

  SeenBox seen;
  WhenModal<QMessageBox>(NoteAndClose(seen, form_.get()));
  // click() does not move the focus, so it is set by hand; the last check needs to know where it
  // should return after the box closes.
  form_->Button2->setFocus();
  form_->Button2->click();
  EXPECT_EQ(seen.title, "Количество записей");
  EXPECT_EQ(seen.text, "Число записей в таблице равно 3");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_TRUE(seen.blocks_window);
  EXPECT_EQ(Opened(), page + "\n");
  // The window becomes active again through events after the box has closed, so the focus is
  // waited for, not read at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form_->Button2; }, 2000))
      << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                       : "no active window");
}

// No table has been opened in this test, so the view command fails on the closed dataset. The text
// in LE4 stands for the user's input, which must survive the error.
TEST_F(ModalTest, AnErrorShowsInTheCriticalBoxAndTheWindowGoesOn) {
  form_->LE4->setText("kept");
  SeenBox seen;
  WhenModal<QMessageBox>(NoteAndClose(seen, form_.get()));
  form_->Button2->setFocus();
  QTest::keyClick(form_->Button2, Qt::Key_Space);
  EXPECT_EQ(seen.title, "Lumtabra");
  EXPECT_EQ(seen.text, "Table1: Cannot perform this operation on a closed dataset.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_TRUE(seen.blocks_window);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form_->Button2; }, 2000));
  EXPECT_EQ(form_->LE4->text(), "kept");
  // Read directly and not through Opened(), which would wait its full five seconds for a record
  // that is not expected.
  EXPECT_EQ(ReadFile(record_), "") << "nothing is opened after a failure";
}

}  // namespace
