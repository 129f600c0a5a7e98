/*
 * Drives a real, shown main window and checks what a user meets: placement, captions, tab order,
 * keys, menus, the about text, scrolling and closing. The fixture builds a fresh window for each
 * test and hands it a recording message box, so messages are collected instead of blocking the
 * test. Input goes in as clicks, key presses and context-menu events, and the results are read
 * back from the widgets, the application's focus and popup state, and the recorded box. Most of
 * this depends on the window being active, which the set-up waits for.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "app/qt_text.h"
#include "app/tlumtabra.h"
#include "tests/app/test_app.h"

namespace {

using testing_support::RecordingBox;
using testing_support::TestApplication;

// The window keeps a pointer to `box_`, so the box is declared first and outlives it. SetUp is
// also called by the exit test itself, to build a second window.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    form_ = std::make_unique<TLumtabra>();
    // Only the box is replaced; the other ports keep their default values.
    form_->SetPorts({.box = &box_});
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  void TearDown() override {
    // Some tests end with an edit's own menu still open; it is closed before the window that owns
    // the edit goes away.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    form_.reset();
  }

  // Where a control stands in the window's client area.
  QRect ClientRect(const QWidget* w) const { return {w->mapTo(form_.get(), QPoint(0, 0)), w->size()}; }

  // Sends a context-menu request to `w` as the mouse or the keyboard makes it.
  static void AskForMenu(QWidget* w, QContextMenuEvent::Reason reason) {
    // A point inside the widget but off its corner, so that a menu opened at the request can be
    // told from one opened at a corner.
    const QPoint pos(3, 3);
    QContextMenuEvent event(reason, pos, w->mapToGlobal(pos));
    // Delivered directly, without the event queue, so the caller can check the menu on the next
    // line.
    QApplication::sendEvent(w, &event);
  }

  RecordingBox box_;
  std::unique_ptr<TLumtabra> form_;
};

TEST_F(WindowTest, OpensAtItsDesignedPlaceWithCaptionFocusAndEmptyEdits) {
  EXPECT_EQ(form_->frameGeometry(), QRect(192, 114, 435, 384));
  EXPECT_EQ(form_->windowTitle(), "Lumtabra 2.0");
  EXPECT_EQ(form_->windowHandle()->title(), "Lumtabra 2.0");
  EXPECT_EQ(QApplication::applicationName(), "Lumtabra");
  EXPECT_TRUE(QApplication::applicationDisplayName() == "Lumtabra" ||
              QApplication::applicationDisplayName().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
  for (auto* edit : form_->Edits()) EXPECT_TRUE(edit->text().isEmpty());
  const QList<QSize> sizes = form_->windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
  EXPECT_EQ(form_->font().pixelSize(), 11);
}

TEST_F(WindowTest, EveryControlStandsAtItsPlaceInTabOrder) {
  // The order of the rows is the tab order as well, so a row may not be moved just for neatness.
  // For a button the caption is its own text, for an edit that of its label.
  struct Control {
    QWidget* widget;
    const char* caption;
    QRect bounds;
  };
  TLumtabra& f = *form_;
  const Control controls[] = {
      {f.Button1, "Генерировать", {208, 288, 105, 25}},
      {f.Button2, "Просмотреть", {320, 288, 97, 25}},
      {f.Button3, "Очистить всё", {200, 320, 81, 25}},
      {f.BitBtn1, "Выход", {288, 320, 121, 25}},
      {f.LE1, "Ключевые слова", {8, 64, 185, 21}},
      {f.LE2, "Заголовок", {8, 24, 185, 21}},
      {f.LE3, "Название таблицы", {8, 264, 185, 21}},
      {f.LE4, "Фоновый рисунок таблицы", {8, 304, 185, 21}},
      {f.LE5, "Цвет страницы", {8, 104, 185, 21}},
      {f.LE6, "Величина рамки таблицы", {208, 264, 209, 21}},
      {f.LE7, "Цвет рамки таблицы", {208, 24, 209, 21}},
      {f.LE8, "Выравнивание таблицы", {208, 104, 209, 21}},
      {f.LE9, "Расстояние от текста в ячейке до рамки", {208, 184, 209, 21}},
      {f.LE10, "Расстояние между ячейками", {208, 224, 209, 21}},
      {f.LE11, "Ширина", {208, 64, 209, 21}},
      {f.LE12, "Автор", {8, 224, 185, 21}},
      {f.LE13, "Фоновый рисунок страницы", {8, 184, 185, 21}},
      {f.LE14, "Сортировка по индексу", {208, 144, 209, 21}},
      {f.LE15, "Цвет текста на странице", {8, 144, 185, 21}},
  };

  for (const Control& c : controls) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(ClientRect(c.widget), c.bounds);
    if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    } else {
      // The unchecked cast relies on the table: whatever is not a QPushButton there must be a
      // LabeledEdit.
      const QLabel* label = static_cast<app::LabeledEdit*>(c.widget)->EditLabel();
      EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
      // The label starts 16 pixels above its edit: LE1 stands at (8, 64), its label at (8, 48).
      // With a height of 13 the label ends 3 pixels short of the edit.
      EXPECT_EQ(ClientRect(label).topLeft(), c.bounds.topLeft() - QPoint(0, 16));
      EXPECT_EQ(label->height(), 13);
      // The whole caption fits its label; in the fonts we ship with in mind no
      // label runs out of the window (another face may be wider: it scrolls).
      EXPECT_GE(label->width(), label->sizeHint().width());
      const QString family = QFontInfo(label->font()).family();
      if (family.startsWith("DejaVu") || family.contains("MS Sans Serif")) {
        EXPECT_LE(ClientRect(label).right(), form_->width()) << family.toStdString();
      }
    }
  }

  // Tab visits them in this order and comes round to the first again; Shift+Tab
  // goes back. An edit reached by Tab has its whole text selected.
  f.LE1->setText("typed");
  // The focus starts on Button1, row 0, so the first Tab must reach row 1. With 19 rows the last
  // step is 19 % 19 = 0, which is Button1 again.
  for (std::size_t i = 1; i <= std::size(controls); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), controls[i % std::size(controls)].widget) << "tab " << i;
    if (QApplication::focusWidget() == f.LE1) {
      EXPECT_EQ(f.LE1->selectedText(), "typed");
    }
  }
  // The loop has left the focus on the first control, so one step back must wrap to the last row,
  // LE15.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.LE15);
  // No button is the window's default: with an edit focused, none is marked.
  for (QPushButton* b : {f.Button1, f.Button2, f.Button3, f.BitBtn1}) EXPECT_FALSE(b->isDefault());
}

TEST_F(WindowTest, EnterAndSpacePressTheFocusedButton) {
  // Button3 empties the edits, so a cleared LE1 is the proof that the key pressed it. The text is
  // set anew for each key, or the second round would pass without a press.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    form_->LE1->setText("x");
    form_->Button3->setFocus();
    QTest::keyClick(form_->Button3, key);
    EXPECT_TRUE(form_->LE1->text().isEmpty()) << key;
  }
  // Enter in an edit presses nothing.
  form_->LE1->setText("x");
  form_->LE1->setFocus();
  QTest::keyClick(form_->LE1, Qt::Key_Return);
  EXPECT_EQ(form_->LE1->text(), "x");
}

TEST_F(WindowTest, ClearAllEmptiesEveryEditAndTouchesNothingElse) {
  const auto edits = form_->Edits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(QString("text %1").arg(i));
  // An edit has no length limit of its own.
  const QString long_text(100000, QChar('x'));
  // A plain QLineEdit cuts its text at 32767 characters, so this fails unless the window's edits
  // raise that limit.
  form_->LE1->setText(long_text);
  EXPECT_EQ(form_->LE1->text(), long_text);
  // Marks left in the dialogs' state: clearing the edits must not forget the last file name or the
  // chosen filter. The focus on LE5 is a mark too, as click() does not move it.
  form_->SaveDialog1.FileName = "/pages/last.html";
  form_->OpenDialog1.FilterIndex = 3;
  form_->LE5->setFocus();
  form_->Button3->click();
  for (auto* edit : edits) EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), form_->LE5);
  EXPECT_EQ(form_->SaveDialog1.FileName, "/pages/last.html");
  EXPECT_EQ(form_->OpenDialog1.FilterIndex, 3);
  form_->Button3->click();  // already empty: still nothing else
  for (auto* edit : edits) EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(box_.shown.empty());
}

TEST_F(WindowTest, MouseMenuOnBackgroundLabelsAndButtonsButNotOnEdits) {
  ASSERT_EQ(form_->PopupMenu1->actions().size(), 1);
  EXPECT_EQ(form_->N1->text(), "О...");
  QWidget* offering[] = {form_->ClientArea(), form_->LE9->EditLabel(), form_->Button2, form_->BitBtn1};
  for (QWidget* w : offering) {
    SCOPED_TRACE(w->metaObject()->className());
    AskForMenu(w, QContextMenuEvent::Mouse);
    ASSERT_TRUE(form_->PopupMenu1->isVisible());
    EXPECT_EQ(form_->PopupMenu1->pos(), w->mapToGlobal(QPoint(3, 3)));
    // Closed in each round, so that the next visible menu can only come from the next widget.
    form_->PopupMenu1->close();
  }
  // A right click gives the edit the focus, and the edit shows its own menu.
  QTest::mouseClick(form_->LE3, Qt::RightButton);
  EXPECT_EQ(QApplication::focusWidget(), form_->LE3);
  AskForMenu(form_->LE3, QContextMenuEvent::Mouse);
  QWidget* popup = QApplication::activePopupWidget();
  EXPECT_NE(popup, nullptr) << "the edit shows its own menu";
  // Both checks are needed: a popup is open, and it is not the window's own menu.
  EXPECT_NE(popup, form_->PopupMenu1);
}

TEST_F(WindowTest, KeyboardMenuOpensAtTheClientAreaCornerWhileAButtonHasFocus) {
  const QPoint corner = form_->mapToGlobal(QPoint(0, 0));
  form_->Button2->setFocus();
  QTest::keyClick(form_->Button2, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(form_->PopupMenu1->isVisible());
  EXPECT_EQ(form_->PopupMenu1->pos(), corner);
  form_->PopupMenu1->close();

  // The menu key reaches the focused widget as a keyboard context-menu request.
  AskForMenu(form_->Button3, QContextMenuEvent::Keyboard);
  // The request carried the point (3, 3) of Button3, yet the menu must open at the client area's
  // corner: for a keyboard request the event's position is not used.
  ASSERT_TRUE(form_->PopupMenu1->isVisible());
  EXPECT_EQ(form_->PopupMenu1->pos(), corner);
  form_->PopupMenu1->close();

  form_->LE7->setFocus();
  QTest::keyClick(form_->LE7, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_NE(QApplication::activePopupWidget(), nullptr);
  // With an edit focused, the same key must bring up the edit's own menu and leave the window's
  // menu closed.
  EXPECT_FALSE(form_->PopupMenu1->isVisible());
}

TEST_F(WindowTest, AboutNamesTheTeamTheVersionAndTheBuildDate) {
  form_->N1->trigger();
  ASSERT_EQ(box_.shown.size(), 1u);
  const QString text = app::FromCp1251(box_.shown[0].text);
  EXPECT_EQ(app::FromCp1251(box_.shown[0].caption), "Автор");
  EXPECT_EQ(box_.shown[0].icon, ports::MessageIcon::kNone);
  // One line: the team, the version, the build date.
  const QString day = R"((0[1-9]|[12]\d|3[01])\.(0[1-9]|1[0-2])\.\d{4})";
  // The version is escaped because its dots would otherwise match any character. The day pattern
  // asks for two-digit days and months, so day 32, month 13 or a missing leading zero fails.
  const QString credit = QString("^Автор: команда Lumtabra, версия %1, %2$")
                             .arg(QRegularExpression::escape(LUMTABRA_VERSION), day);
  EXPECT_TRUE(text.contains(QRegularExpression(credit))) << text.toStdString();
  // Not covered by the pattern above, since `$` also matches just before a final newline.
  EXPECT_FALSE(text.contains('\n'));
}

TEST_F(WindowTest, ASmallWindowScrollsAndTheControlsKeepPlaceAndSize) {
  form_->resize(200, 150);
  // Lets the pending resize and layout events run before the scroll bars are looked at.
  QTest::qWait(0);
  EXPECT_TRUE(form_->Scroller()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(form_->Scroller()->verticalScrollBar()->isVisible());
  // geometry() is relative to the parent that scrolls, so it must keep the designed values;
  // ClientRect() is relative to the window and moves as the area is scrolled.
  EXPECT_EQ(form_->Button1->geometry(), QRect(208, 288, 105, 25));
  EXPECT_EQ(form_->LE9->geometry(), QRect(208, 184, 209, 21));
  form_->Scroller()->verticalScrollBar()->setValue(form_->Scroller()->verticalScrollBar()->maximum());
  EXPECT_EQ(form_->Button1->size(), QSize(105, 25));
  // The far corner of the controls can be scrolled into view.
  form_->Scroller()->horizontalScrollBar()->setValue(form_->Scroller()->horizontalScrollBar()->maximum());
  // Button2 and BitBtn1 are the two that matter here: unscrolled, their last pixels lie at x = 320
  // + 97 - 1 = 416 and y = 320 + 25 - 1 = 344, far outside a window of 200 by 150.
  EXPECT_LE(ClientRect(form_->Button2).right(), form_->width());
  EXPECT_LE(ClientRect(form_->BitBtn1).bottom(), form_->height());

  form_->resize(600, 500);
  QTest::qWait(0);
  EXPECT_FALSE(form_->Scroller()->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(form_->Scroller()->verticalScrollBar()->isVisible());
  // Once everything fits, the scroll offset must be back at zero, so the button stands at its
  // designed place in the window again.
  EXPECT_EQ(ClientRect(form_->Button1), QRect(208, 288, 105, 25));
}

TEST_F(WindowTest, ExitAndTheCloseBoxEndTheLoopWithZeroAndNoQuestion) {
  for (bool by_button : {true, false}) {
    SCOPED_TRACE(by_button ? "Выход" : "close box");
    // The first round ends by destroying its window, so the second builds its own.
    if (!form_) SetUp();
    // Queued now and run once exec() below has started its loop. The form as context drops the
    // call if the form is gone by then.
    QTimer::singleShot(0, form_.get(), [this, by_button] {
      if (by_button) {
        form_->BitBtn1->click();
      } else {
        // The road of the close box and Alt+F4: the platform window is asked to close.
        form_->windowHandle()->close();
      }
    });
    // If closing does not end the loop, the guard does so after five seconds with code 99, so the
    // test fails on the exit code instead of hanging. It lives for one round and cannot fire into
    // the next.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(box_.shown.empty());
    form_.reset();
  }
}

}  // namespace
