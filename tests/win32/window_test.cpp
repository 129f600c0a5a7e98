// The Win32 window under Wine: its design, tab order, commands and error display.
#include <gtest/gtest.h>
#include <windows.h>
#undef MessageBox

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_win32/application.h"
#include "app_win32/tlumtabra.h"
#include "base/cp1251.h"
#include "base/exception.h"
#include "platform/ports/shell_open.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/recording_ports.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::RecordingBox;
using testing_support::RecordingShell;
using testing_support::ShownBox;

// Returns at most 511 characters, in the ANSI code page; a window without text, or a failed call,
// gives an empty string.
std::string Text(HWND window) {
  char buffer[512];
  const int n = GetWindowTextA(window, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Gives the control's outer rectangle in its parent's client coordinates, the ones the design is
// written in. MapWindowPoints takes the RECT as two POINTs, hence the count of 2.
RECT InClient(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = std::make_unique<app::Application>(GetModuleHandleA(nullptr));
    // A skip in SetUp also keeps the test body from running, so no test meets the null window
    // pointer.
    if (application->Handle() == nullptr) GTEST_SKIP() << "no window station to create windows on";
    application->SetTitle("Lumtabra");
    window = std::make_unique<TLumtabra>(*application);
    application->SetMainWindow(window->Handle());
    // Errors go to a box of their own, apart from the one the commands show messages in, so a test
    // can tell which of the two was used.
    application->SetErrorBox(&errors);
    window->SetPorts({&open, &save, &box, &shell});
  }

  // Declared before the window, so it is destroyed after it: the window is built on a reference to
  // the application.
  std::unique_ptr<app::Application> application;
  std::unique_ptr<TLumtabra> window;
  RecordingBox errors, box;
  RecordingShell shell;
  testing_support::ScriptedDialog open, save;
};

TEST_F(WindowTest, DesignedPlaceSizeAndCaptions) {
  RECT r;
  // This is the outer rectangle in screen coordinates, frame and caption included, unlike the
  // client coordinates used for the controls below.
  GetWindowRect(window->Handle(), &r);
  EXPECT_EQ(r.left, 192);
  EXPECT_EQ(r.top, 114);
  EXPECT_EQ(r.right - r.left, 435);
  EXPECT_EQ(r.bottom - r.top, 384);
  EXPECT_EQ(Text(window->Handle()), "Lumtabra 2.0");
  EXPECT_EQ(application->Title(), "Lumtabra");
  // The task-bar button belongs to the application window, which owns the main one.
  EXPECT_EQ(GetWindow(window->Handle(), GW_OWNER), application->Handle());

  struct Control {
    HWND h;
    const char* caption;
    int left, top, width, height;
  };
  // The captions are UTF-8 here and are converted to Windows-1251 before comparing, since the ANSI
  // calls return the window's text in that code page.
  const Control buttons[] = {
      {window->Button1, "Генерировать", 208, 288, 105, 25},
      {window->Button2, "Просмотреть", 320, 288, 97, 25},
      {window->Button3, "Очистить всё", 200, 320, 81, 25},
      {window->BitBtn1, "Выход", 288, 320, 121, 25},
  };
  for (const Control& c : buttons) {
    SCOPED_TRACE(c.caption);
    const RECT b = InClient(c.h);
    EXPECT_EQ(Text(c.h), base::Utf8ToCp1251(c.caption));
    EXPECT_EQ(b.left, c.left);
    EXPECT_EQ(b.top, c.top);
    EXPECT_EQ(b.right - b.left, c.width);
    EXPECT_EQ(b.bottom - b.top, c.height);
  }
  // Two edits, one from each column, with their labels 3 pixels above them.
  const Control edits[] = {{window->LE[1].edit, "Заголовок", 8, 24, 185, 21},
                           {window->LE[8].edit, "Расстояние от текста в ячейке до рамки", 208, 184, 209, 21}};
  for (const Control& c : edits) {
    SCOPED_TRACE(c.caption);
    const RECT e = InClient(c.h);
    EXPECT_EQ(e.left, c.left);
    EXPECT_EQ(e.top, c.top);
    EXPECT_EQ(e.right - e.left, c.width);
    EXPECT_EQ(e.bottom - e.top, c.height);
    // The table row holds only the edit's handle, so the handle tells which pair the label is
    // taken from.
    const TLabeledEdit& le = c.h == window->LE[1].edit ? window->LE[1] : window->LE[8];
    const RECT l = InClient(le.label);
    EXPECT_EQ(Text(le.label), base::Utf8ToCp1251(c.caption));
    EXPECT_EQ(l.left, c.left);
    // For the first row the edit's top is 24, so its label has to end at 21; for the second, 184
    // gives 181.
    EXPECT_EQ(l.bottom, c.top - 3);
    EXPECT_EQ(Text(le.edit), "");
  }
}

TEST_F(WindowTest, TabRunsThroughTheButtonsThenTheEditsByNumber) {
  // The walk starts on Button1 and must come back to it, so Button1 stands last in the list and
  // the wrap-around is checked as well.
  std::vector<HWND> expected = {window->Button2, window->Button3, window->BitBtn1};
  for (const TLabeledEdit& e : window->LE) expected.push_back(e.edit);
  expected.push_back(window->Button1);
  HWND at = window->Button1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    at = GetNextDlgTabItem(window->Handle(), at, FALSE);
    EXPECT_EQ(at, expected[i]) << "step " << i;
  }
  // TRUE asks for the previous control: one step back from Button1 must land on the last edit.
  EXPECT_EQ(GetNextDlgTabItem(window->Handle(), window->Button1, TRUE), window->LE[14].edit);
}

// Smaller than the controls' extent, the window scrolls over it; scrolled to
// its far corner, the last button and the last row of controls meet the
// client area's edges, and every control keeps its size.
TEST_F(WindowTest, ASmallWindowScrollsOverTheControlsExtent) {
  // Shown: a hidden window has nothing on the screen to scroll.
  ShowWindow(window->Handle(), SW_SHOWNOACTIVATE);
  // The size is the outer one; at 200 by 150 it is below the extent both ways, so both scroll bars
  // are needed.
  SetWindowPos(window->Handle(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The extent is where the farthest controls end: Button2 at 320 + 97 = 417 across, Button3 at
  // 320 + 25 = 345 down.
  const std::pair<int, int> ranges[] = {{SB_HORZ, 417}, {SB_VERT, 345}};
  for (const auto& [bar, extent] : ranges) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(window->Handle(), bar, &si));
    EXPECT_EQ(si.nMin, 0);
    // nMax is the last position, itself included, so an extent of 417 is a range of 0 to 416.
    EXPECT_EQ(si.nMax + 1, extent) << (bar == SB_HORZ ? "across" : "down");
  }
  // SendMessageA returns only after the window has handled the scroll, so the positions can be
  // read straight away.
  SendMessageA(window->Handle(), WM_HSCROLL, SB_RIGHT, 0);
  SendMessageA(window->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(InClient(window->Button2).right, client.right);
  EXPECT_EQ(InClient(window->Button3).bottom, client.bottom);
  // Button1 still has its designed 105 by 25, so scrolling moves the controls and does not scale
  // them.
  const RECT b = InClient(window->Button1);
  EXPECT_EQ(b.right - b.left, 105);
  EXPECT_EQ(b.bottom - b.top, 25);
}

TEST_F(WindowTest, ClearAllEmptiesEveryEditAndNothingElse) {
  for (const TLabeledEdit& e : window->LE) SetWindowTextA(e.edit, "x");
  // The dialog's name is set beforehand to show that clearing the edits does not forget the saved
  // page.
  save.FileName = "C:\\page.html";
  window->Guarded(&TLumtabra::Button3Click);
  for (const TLabeledEdit& e : window->LE) EXPECT_EQ(e.Text(), "");
  EXPECT_EQ(save.FileName, "C:\\page.html");
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(WindowTest, ErrorsReachTheErrorBoxWithTheFullStopAndTheTitle) {
  // This text must outlive both failed commands, as checked at the end.
  SetWindowTextA(window->LE[0].edit, "kept");
  // View on a closed table, then generate with nothing chosen.
  window->Guarded(&TLumtabra::Button2Click);
  window->Guarded(&TLumtabra::Button1Click);
  ASSERT_EQ(errors.shown.size(), 2u);
  // The exception's own message has no full stop; it is added on the way to the box.
  EXPECT_EQ(errors.shown[0].text, "Table1: Cannot perform this operation on a closed dataset.");
  EXPECT_EQ(errors.shown[1].text, "Table1: Missing TableName property.");
  for (const ShownBox& s : errors.shown) {
    // The caption is the application's title, not the main window's "Lumtabra 2.0".
    EXPECT_EQ(s.caption, "Lumtabra");
    EXPECT_EQ(s.icon, ports::MessageIcon::kError);
  }
  EXPECT_TRUE(box.shown.empty());
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_EQ(window->LE[0].Text(), "kept");
  // A failed command must not leave the window disabled, or the user could do nothing more with
  // it.
  EXPECT_TRUE(IsWindowEnabled(window->Handle()));

  // EAbort shows nothing; the texts of other exceptions are those of the Qt window.
  errors.shown.clear();
  // Three exceptions go in and two boxes come out. The text of a standard exception is taken as
  // UTF-8, so the bytes D0 BA turn into the single Windows-1251 byte EA; a thrown int has no text
  // and gets the fixed one.
  application->HandleException(std::make_exception_ptr(base::EAbort()));
  application->HandleException(std::make_exception_ptr(std::runtime_error("out of luck \xD0\xBA")));  // UTF-8
  application->HandleException(std::make_exception_ptr(42));
  ASSERT_EQ(errors.shown.size(), 2u);
  EXPECT_EQ(errors.shown[0].text, "out of luck \xEA.");
  EXPECT_EQ(errors.shown[1].text, "Unknown exception.");
}

TEST_F(WindowTest, GenerateThenViewThroughTheWindow) {
  testing_support::ScratchDir dir;
  // A table of one text column and two records, which is where the 2 in the expected message comes
  // from.
  dir.Write("t.dbf",
            testing_support::DbfBuilder(0x03, {{"NAME", 'C', 8}}).Record({"one"}).Record({"two"}).Build());
  SetWindowTextA(window->LE[1].edit, "Title");
  // Both answers are set before the command runs, so it gets its file names without a dialog on
  // the screen.
  open.Answer(dir.Path("t.dbf"));
  save.Answer(dir.Path("t.html"));
  window->Guarded(&TLumtabra::Button1Click);
  // Viewing relies on what generating left behind: the open table gives the count and the save
  // dialog's name gives the page to open.
  window->Guarded(&TLumtabra::Button2Click);
  // The streamed part is evaluated only when the check fails, so the index is not used on an empty
  // list.
  ASSERT_TRUE(errors.shown.empty()) << errors.shown[0].text;
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, base::Utf8ToCp1251("Число записей в таблице равно 2"));
  EXPECT_EQ(box.shown[0].caption, base::Utf8ToCp1251("Количество записей"));
  EXPECT_EQ(shell.opened, std::vector<std::string>{dir.Path("t.html")});
  EXPECT_NE(GetFileAttributesA(dir.Path("t.html").c_str()), INVALID_FILE_ATTRIBUTES);

  window->Guarded(&TLumtabra::N1Click);
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[1].caption, base::Utf8ToCp1251("Автор"));
  const std::string credit = base::Utf8ToCp1251("Автор: команда Lumtabra, версия " LUMTABRA_VERSION ", ");
  // Only the beginning is compared; the text that follows the version is left open.
  EXPECT_EQ(box.shown[1].text.rfind(credit, 0), 0u) << box.shown[1].text;
  EXPECT_EQ(box.shown[1].icon, ports::MessageIcon::kNone);
}

// Sets locale items for as long as it lives, then puts the former values back.
class LocaleItems {
 public:
  // Restoring in reverse order means that an item set twice ends with its first value. Being a
  // destructor, it also runs when an ASSERT leaves the test early.
  ~LocaleItems() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      SetLocaleInfoA(LOCALE_USER_DEFAULT, it->first, it->second.c_str());
  }
  // The former value is saved before the new one is written, and the result tells whether the
  // system took the change.
  bool Set(LCTYPE item, const std::string& value) {
    char before[128] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, item, before, sizeof before);
    saved_.emplace_back(item, before);
    return SetLocaleInfoA(LOCALE_USER_DEFAULT, item, value.c_str()) != FALSE;
  }

 private:
  std::vector<std::pair<LCTYPE, std::string>> saved_;
};

// The regional values are those read at start-up until the system announces a
// change; then each comes from its locale item. One test, as the items belong
// to the whole desktop.
TEST_F(WindowTest, RegionalValuesAreReadAgainOnSettingChange) {
  const ports::RegionalSettings start = window->Regional().Read();
  LocaleItems items;
  // The new separator is chosen to differ from the present one, whatever the desktop uses;
  // otherwise the checks before and after the announcement could not tell old from new.
  const std::string decimal = start.decimal_separator == "," ? "." : ",";
  const std::string rouble = base::Utf8ToCp1251("р.");
  ASSERT_TRUE(items.Set(LOCALE_SDECIMAL, decimal));
  ASSERT_TRUE(items.Set(LOCALE_STHOUSAND, " "));
  ASSERT_TRUE(items.Set(LOCALE_SCURRENCY, rouble));
  // Items are written as text even where the program holds a number: "3" here must come back as
  // the integer 3.
  ASSERT_TRUE(items.Set(LOCALE_ICURRENCY, "3"));
  ASSERT_TRUE(items.Set(LOCALE_INEGCURR, "8"));
  ASSERT_TRUE(items.Set(LOCALE_ICURRDIGITS, "2"));
  ASSERT_TRUE(items.Set(LOCALE_SDATE, "."));
  ASSERT_TRUE(items.Set(LOCALE_SSHORTDATE, "dd.MM.yyyy"));
  ASSERT_TRUE(items.Set(LOCALE_STIME, ":"));
  ASSERT_TRUE(items.Set(LOCALE_S1159, "AM"));
  ASSERT_TRUE(items.Set(LOCALE_S2359, "PM"));
  ASSERT_TRUE(items.Set(LOCALE_STIMEFORMAT, "HH:mm:ss"));
  // The system already has the new separator, yet the program must still give the old one, as
  // nothing has been announced.
  EXPECT_EQ(window->Regional().Read().decimal_separator, start.decimal_separator);

  // The message goes straight to this window, as the system would send it after a change of
  // regional settings, and is handled before the call returns, so the next read must see the new
  // values.
  SendMessageA(window->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  const ports::RegionalSettings now = window->Regional().Read();
  EXPECT_EQ(now.decimal_separator, decimal);
  EXPECT_EQ(now.thousands_separator, " ");
  EXPECT_EQ(now.currency_symbol, rouble);
  EXPECT_EQ(now.positive_currency_format, 3);
  EXPECT_EQ(now.negative_currency_format, 8);
  EXPECT_EQ(now.currency_decimals, 2);
  EXPECT_EQ(now.date_separator, ".");
  EXPECT_EQ(now.short_date_format, "dd.MM.yyyy");
  EXPECT_EQ(now.time_separator, ":");
  EXPECT_EQ(now.am_string, "AM");
  EXPECT_EQ(now.pm_string, "PM");
  // Both flags follow from the "HH" set above: the capital letter means a 24-hour clock, and its
  // doubling a leading zero.
  EXPECT_TRUE(now.clock_24_hour);
  EXPECT_TRUE(now.hours_leading_zero);
}

}  // namespace
