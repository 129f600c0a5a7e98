// The Qt file dialogs as the generate command meets them: a runner plays the
// user on the real (non-native) dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>

#include "app/qt_file_dialog.h"
#include "tests/app/test_app.h"
#include "tests/support/scratch_dir.h"

namespace {

using app::QtFileDialog;
using testing_support::ScratchDir;
using testing_support::TestApplication;

QString Q(const std::string& path) { return QFile::decodeName(path.c_str()); }

// Types `name` into the file-name box, picks filter `filter` (0-based, -1 keeps
// it) and confirms, as a user would.
QtFileDialog::Runner Confirm(const QString& name, int filter = -1) {
  return [=](QFileDialog& dialog) {
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    if (filter >= 0 && types != nullptr) {
      types->setCurrentIndex(filter);
      dialog.selectNameFilter(dialog.nameFilters().at(filter));
    }
    // Typing into the focused box drops the listed file the dialog offered; the
    // dialog is not on screen here, so that is done by hand.
    dialog.findChild<QListView*>("listView")->clearSelection();
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
    QMetaObject::invokeMethod(&dialog, "accept");
    return dialog.result();
  };
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
  ScratchDir dir_;
};

TEST_F(FileDialogTest, TheTableDialogsSettings) {
  QtFileDialog open = app::MakeTableDialog();
  QStringList shown;
  open.SetRunner([&](QFileDialog& d) {
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(d.defaultSuffix(), "db");
    EXPECT_EQ(d.selectedNameFilter(), "*.db");
    auto* types = d.findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; types != nullptr && i < types->count(); ++i) shown << types->itemText(i);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(shown, (QStringList{"*.db", "*.dbf", "*.dbf & *.db"}));
  // Upper-case extensions count too: tables from DOS often carry them.
  EXPECT_TRUE(open.filters()[2].patterns.contains("*.DBF"));
  EXPECT_TRUE(open.filters()[2].patterns.contains("*.DB"));
  EXPECT_EQ(open.FileName, "");
  EXPECT_EQ(open.FilterIndex, 1);
}

TEST_F(FileDialogTest, ConfirmingKeepsThePathAndTheFilterAndOffersThemAgain) {
  QtFileDialog open = app::MakeTableDialog();
  // A name that does not exist is taken as it is, with the default suffix added.
  open.SetRunner(Confirm(Q(dir_.Path("orders")), 2));
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName, dir_.Path("orders.db"));
  EXPECT_EQ(open.FilterIndex, 3);

  QString folder, name, filter;
  open.SetRunner([&](QFileDialog& d) {
    folder = d.directory().absolutePath();
    name = d.findChild<QLineEdit*>("fileNameEdit")->text();
    filter = d.selectedNameFilter();
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(folder, Q(dir_.path().string()));
  EXPECT_EQ(name, "orders.db");
  EXPECT_EQ(filter, "*.dbf & *.db");
  // Cancelling changed nothing.
  EXPECT_EQ(open.FileName, dir_.Path("orders.db"));
  EXPECT_EQ(open.FilterIndex, 3);
}

TEST_F(FileDialogTest, ThePageDialogReplacesAFileWithoutAsking) {
  QtFileDialog save = app::MakePageDialog();
  dir_.Write("page.html", "old");
  save.SetRunner(Confirm(Q(dir_.Path("page.html"))));
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, dir_.Path("page.html"));

  save.SetRunner(Confirm(Q(dir_.Path("report"))));
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, dir_.Path("report.html"));
  EXPECT_EQ(save.FilterIndex, 1);
}

TEST_F(FileDialogTest, AFilterIndexOutOfRangeStartsWithTheFirst) {
  QtFileDialog open = app::MakeTableDialog();
  for (int index : {0, 4, -1}) {
    open.FilterIndex = index;
    QString filter;
    open.SetRunner([&](QFileDialog& d) {
      filter = d.selectedNameFilter();
      return int(QDialog::Rejected);
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(filter, "*.db") << index;
    EXPECT_EQ(open.FilterIndex, index);
  }
}

}  // namespace
