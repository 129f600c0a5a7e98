#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "app/lumtabra_application.h"
#include "app/qt_text.h"
#include "base/exception.h"
#include "table/ttable.h"
#include "tests/app/test_app.h"

namespace {

using testing_support::RecordingBox;
using testing_support::TestApplication;

// Throws whatever it was given from its event handling, as a failing command does.
class Thrower : public QObject {
 public:
  explicit Thrower(std::function<void()> thrower) : throw_(std::move(thrower)) {}
  bool event(QEvent*) override {
    throw_();
    return true;
  }

 private:
  std::function<void()> throw_;
};

class ErrorDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication().SetErrorBox(&box_); }
  void TearDown() override { TestApplication().SetErrorBox(nullptr); }

  void Raise(std::function<void()> thrower) {
    Thrower receiver(std::move(thrower));
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
  }

  RecordingBox box_;
};

TEST_F(ErrorDisplayTest, AddsAFullStopOnlyAfterASignAboveTheFullStop) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // Windows-1251 bytes: 0xE0 is "а", 0xBB is "»".
  const Case cases[] = {
      {"Table does not exist", "Table does not exist."},  // a letter
      {"Error 42", "Error 42."},                          // a digit
      {"Table:", "Table:."},                              // ':' and '?' lie above '.'
      {"Why?", "Why?."},
      {"Path /", "Path /."},
      {"\xCE\xF8\xE8\xE1\xEA\xE0", "\xCE\xF8\xE8\xE1\xEA\xE0."},  // a Cyrillic letter
      {"quoted \xBB", "quoted \xBB."},
      {"Done.", "Done."},  // '.', and every sign below it, stays as it is
      {"Stop!", "Stop!"},
      {"(data)", "(data)"},
      {"ends in a blank ", "ends in a blank "},
      {"dash -", "dash -"},
      {"two lines\n", "two lines\n"},
      {"", ""},  // an empty message shows an empty box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    box_.shown.clear();
    Raise([&] { throw base::Exception(c.message); });
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].text, c.shown);
    EXPECT_EQ(box_.shown[0].caption, "Lumtabra");
    EXPECT_EQ(box_.shown[0].icon, ports::MessageIcon::kError);
  }
}

TEST_F(ErrorDisplayTest, EAbortIsSilentAndOtherExceptionsShowToo) {
  Raise([] { throw base::EAbort(); });
  EXPECT_TRUE(box_.shown.empty());

  Raise([] { throw table::EDatabaseError("Table1: Missing TableName property"); });
  Raise([] { throw std::runtime_error("out of luck \xD0\xBA"); });  // UTF-8 "к"
  Raise([] { throw 42; });
  ASSERT_EQ(box_.shown.size(), 3u);
  EXPECT_EQ(box_.shown[0].text, "Table1: Missing TableName property.");
  EXPECT_EQ(box_.shown[1].text, "out of luck \xEA.");
  EXPECT_EQ(box_.shown[2].text, "Unknown exception.");
}

// A command fails inside a click: the box shows, the button is released, nothing
// holds the mouse, and the next click works again.
TEST_F(ErrorDisplayTest, AFailedClickLeavesTheWindowUsable) {
  QWidget window;
  auto* button = new QPushButton("Go", &window);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] {
    ++clicks;
    throw base::Exception("Failed");
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::mouseClick(button, Qt::LeftButton);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(box_.shown.size(), 2u);
  EXPECT_EQ(box_.shown[1].text, "Failed.");
  EXPECT_FALSE(button->isDown());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isEnabled());
}

// The Qt box itself: the converted message, the caption, the icon, one OK button.
TEST(QtMessageBoxTest, ShowsTheConvertedTextWithItsIconAndOneButton) {
  TestApplication();
  app::QtMessageBox box;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::Question;
  QMessageBox::StandardButtons buttons;
  Qt::TextFormat format = Qt::RichText;
  box.SetRunner([&](QMessageBox& b) {
    title = b.windowTitle();
    text = b.text();
    icon = b.icon();
    buttons = b.standardButtons();
    format = b.textFormat();
  });
  box.Show("\xCE\xF8\xE8\xE1\xEA\xE0 <b>x</b>.", "Lumtabra", ports::MessageIcon::kError);
  EXPECT_EQ(title, "Lumtabra");
  EXPECT_EQ(text, "Ошибка <b>x</b>.");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_EQ(format, Qt::PlainText);

  box.Show("", "", ports::MessageIcon::kNone);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
}

}  // namespace
