// A table handed to the window, dropped on it or named at start-up, is what the
// next generate command's open dialog offers; the command still asks.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>

#include "app/tlumtabra.h"
#include "tests/app/test_app.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::DbfBuilder;
using testing_support::ReadFile;
using testing_support::RecordingBox;
using testing_support::ScratchDir;
using testing_support::ScriptedDialog;
using testing_support::TestApplication;

// Decodes the path as UTF-8, which is what fromStdString assumes.
QString Q(const std::string& path) { return QString::fromStdString(path); }

class DropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication().SetErrorBox(&errors_);
    form_ = std::make_unique<TLumtabra>();
    // No open dialog is given here, so the tests work on the form's own OpenDialog1.
    form_->SetPorts({.save_dialog = &save_, .box = &boxes_});
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    dir_.Write("names.dbf", DbfBuilder(0x03, {{"NAME", 'C', 10}}).Record({"Alpha"}).Build());
  }
  void TearDown() override {
    // The form goes first, while the dialog and boxes it was given still exist; the application
    // then lets go of errors_, which ends with the fixture.
    form_.reset();
    TestApplication().SetErrorBox(nullptr);
  }

  // Drags `urls` over the window and lets go; whether the window took them.
  bool Drop(const QList<QUrl>& urls, const QString& text = QString()) {
    QMimeData data;
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &enter);
    // In a real drag Qt sends no drop to a widget that refused the enter. Events sent by hand skip
    // that rule, so it is kept here.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &drop);
    return drop.isAccepted();
  }

  ScratchDir dir_;
  ScriptedDialog save_;
  RecordingBox boxes_;
  RecordingBox errors_;
  // Declared last and so destroyed first, before the ports it points to.
  std::unique_ptr<TLumtabra> form_;
};

TEST_F(DropTest, ADroppedTableIsOfferedByTheOpenDialogOfTheNextGenerate) {
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(Q(dir_.Path("names.dbf")))}));
  // Nothing runs on the drop itself: the settings may still be typed.
  EXPECT_TRUE(ReadFile(dir_.Path("names.html")).empty());
  form_->LE2->setText("Names");

  QString folder, name, filter;
  // Stands in for the user: it reads what the dialog offers, then accepts it unchanged. The click
  // runs the command to its end before returning, so capturing the locals by reference holds.
  // accept is protected in QFileDialog, hence the call by name.
  form_->OpenDialog1.SetRunner([&](QFileDialog& d) {
    folder = d.directory().absolutePath();
    name = d.findChild<QLineEdit*>("fileNameEdit")->text();
    filter = d.selectedNameFilter();
    QMetaObject::invokeMethod(&d, "accept");
    return d.result();
  });
  save_.Answer(dir_.Path("names.html"));
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  ASSERT_TRUE(errors_.shown.empty()) << errors_.shown[0].text;
  EXPECT_EQ(folder, Q(dir_.path().string()));
  EXPECT_EQ(name, "names.dbf");
  EXPECT_EQ(filter, "*.dbf");
  const std::string page = ReadFile(dir_.Path("names.html"));
  EXPECT_NE(page.find("<title>Names</title>"), std::string::npos);
  EXPECT_NE(page.find("<td>Alpha</td>"), std::string::npos);
}

TEST_F(DropTest, OnlyALocalFileIsTaken) {
  // A name set beforehand shows that a refused drop leaves the earlier offer alone, not merely
  // that it offers nothing.
  form_->OpenDialog1.FileName = "/before.db";
  std::filesystem::create_directory(dir_.Path("folder"));
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(Q(dir_.Path("folder")))}));
  EXPECT_FALSE(Drop({QUrl("https://example.org/t.dbf")}));
  EXPECT_FALSE(Drop({}, "names.dbf"));
  EXPECT_EQ(form_->OpenDialog1.FileName, "/before.db");
  // Of several, the first local file.
  ASSERT_TRUE(Drop({QUrl("https://example.org/t.dbf"), QUrl::fromLocalFile(Q(dir_.Path("folder"))),
                    QUrl::fromLocalFile(Q(dir_.Path("b.DB"))), QUrl::fromLocalFile(Q(dir_.Path("c.dbf")))}));
  // The web address and the existing folder are passed over, and c.dbf comes too late. b.DB was
  // never written to the directory, so a drop does not require the file to exist.
  EXPECT_EQ(form_->OpenDialog1.FileName, dir_.Path("b.DB"));
}

TEST_F(DropTest, AnOfferedTableIsMadeAbsoluteWithTheFilterThatListsIt) {
  const QString here = QDir::currentPath();
  // Relative names resolve against the current directory, so "a.db" must come out as the scratch
  // directory's a.db. The setting is process-wide and is put back at the end for the tests that
  // follow.
  QDir::setCurrent(Q(dir_.path().string()));
  const std::pair<const char*, int> cases[] = {
      {"a.db", 1}, {"A.DB", 1}, {"b.dbf", 2}, {"c.txt", 3}, {"d", 3}};
  // The extension picks the filter whatever its case: 1 for .db, 2 for .dbf, and 3 for another
  // extension or none.
  for (const auto& [name, filter] : cases) {
    form_->OfferTable(name);
    EXPECT_EQ(form_->OpenDialog1.FileName, dir_.Path(name));
    EXPECT_EQ(form_->OpenDialog1.FilterIndex, filter) << name;
  }
  // A name in another encoding than UTF-8 passes through unchanged.
  form_->OfferTable("/t/x/../\xCF.dbf");
  // The path is already absolute, so only "x/.." is folded away. The lone byte 0xCF is not valid
  // UTF-8 and would be lost in a round trip through QString.
  EXPECT_EQ(form_->OpenDialog1.FileName, "/t/\xCF.dbf");
  EXPECT_EQ(form_->OpenDialog1.FilterIndex, 2);
  QDir::setCurrent(here);
}

}  // namespace
